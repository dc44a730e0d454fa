#!/usr/bin/python3
"""What a screen reader finds in the help viewer of the running program, as lines
"caret<TAB>LINE" (the line of the page at the text cursor, then the line after it)
and "button<TAB>NAME<TAB>showing|hidden<TAB>X,Y,W,H" (each push button of the viewer,
its extents on the screen), then "frame<TAB>TITLE" and "page<TAB>LINE" for every line
of the page. Waits up to TIMEOUT seconds for the viewer's frame.
Usage: atspi_help.py APP_NAME [TIMEOUT]"""
import argparse
import sys
import time

import pyatspi


def walk(obj):
    yield obj
    for child in obj:
        if child is not None:
            yield from walk(child)


def viewer_frame(name, timeout):
    deadline = time.monotonic() + timeout
    while True:
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != name:
                continue
            for frame in app:
                if frame is not None and (frame.name or "").startswith("Справка — "):
                    return frame
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def page_of(frame):
    """The object with the most text: the page."""
    best, best_length = None, -1
    for obj in walk(frame):
        try:
            text = obj.queryText()
        except NotImplementedError:
            continue
        if text.characterCount > best_length:
            best, best_length = text, text.characterCount
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app")
    parser.add_argument("timeout", nargs="?", type=float, default=10)
    args = parser.parse_args()
    frame = viewer_frame(args.app, args.timeout)
    if frame is None:
        print("no help viewer of %r on the accessibility bus" % args.app, file=sys.stderr)
        return 1
    page = page_of(frame)
    if page is not None:
        text = page.getText(0, -1)
        lines = text[page.caretOffset:].split("\n")
        for line in lines[:2]:
            print("caret\t%s" % line.replace("\t", " "))
    for obj in walk(frame):
        if obj.getRoleName() != "push button":
            continue
        showing = obj.getState().contains(pyatspi.STATE_SHOWING)
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print("button\t%s\t%s\t%d,%d,%d,%d" % (obj.name, "showing" if showing else "hidden",
                                               box.x, box.y, box.width, box.height))
    print("frame\t%s" % frame.name)
    if page is not None:
        for line in page.getText(0, -1).split("\n"):
            print("page\t%s" % line.replace("\t", " "))
    return 0


if __name__ == "__main__":
    sys.exit(main())
