#!/usr/bin/python3
"""Prints the accessibility tree of the running program as AT-SPI shows it to a
screen reader: one line per object, "role<TAB>name<TAB>text", indented by depth.
Waits up to TIMEOUT seconds for the program to register.
Usage: atspi_tree.py APP_NAME [TIMEOUT]"""
import sys
import time

import pyatspi


def find_app(name, timeout):
    deadline = time.monotonic() + timeout
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def text_of(obj):
    try:
        text = obj.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1)


def dump(obj, depth, out):
    flat = lambda s: s.replace("\n", "\\n").replace("\t", " ")
    out.append("%s%s\t%s\t%s" % ("  " * depth, obj.getRoleName(), flat(obj.name or ""),
                                 flat(text_of(obj))))
    for child in obj:
        if child is not None:
            dump(child, depth + 1, out)


def main():
    app = find_app(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 10)
    if app is None:
        print("no application named %r on the accessibility bus" % sys.argv[1], file=sys.stderr)
        return 1
    lines = []
    dump(app, 0, lines)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
