#!/usr/bin/env python3
"""The end-to-end scripts' X server keeps a client that is still in its connection
set-up when the server's only running client leaves.

A client connects and sends nothing yet; xdotool, the only running client, comes and
goes; then the client sends its set-up and must get the server's answer. A server that
resets when its last running client leaves drops the waiting connection instead, which
is how a program started while a script polled with xdotool failed to connect.
Usage: x_server_check.py DISPLAY_NUMBER (the server already runs)."""
import os
import socket
import struct
import subprocess
import sys
import time

number = sys.argv[1]
waiting = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
waiting.connect("\0/tmp/.X11-unix/X" + number)
# Until the server has accepted the connection it cannot drop it.
time.sleep(0.3)
subprocess.run(["xdotool", "getdisplaygeometry"], check=True, stdout=subprocess.DEVNULL,
               env=dict(os.environ, DISPLAY=":" + number))
# Until the server has seen xdotool leave and, if it resets, has reset.
time.sleep(0.5)
try:
    # Set-up request: little-endian, protocol 11.0, no authorisation.
    waiting.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
    waiting.settimeout(10)
    answer = waiting.recv(8)
except OSError as error:
    answer = repr(error).encode()
if answer[:1] != b"\x01":
    print(f"the X server dropped a client in its set-up when the last running client left: {answer!r}")
    sys.exit(1)
print("the X server kept the client in its set-up")
