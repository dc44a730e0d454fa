#!/usr/bin/python3
"""Prints the accessibility tree of the running program as AT-SPI shows it to a
screen reader: one line per object, "role<TAB>name<TAB>text", indented by depth.
With --press, first does the press action of the first list item whose name starts
with PREFIX, as a screen reader user does to tick an answer line.
Waits up to TIMEOUT seconds for the program to register.
Usage: atspi_tree.py APP_NAME [TIMEOUT] [--press PREFIX]"""
import argparse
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


def walk(obj, depth=0):
    yield obj, depth
    for child in obj:
        if child is not None:
            yield from walk(child, depth + 1)


def press(app, prefix):
    for obj, _ in walk(app):
        if obj.getRoleName() == "list item" and (obj.name or "").startswith(prefix):
            action = obj.queryAction()
            for i in range(action.nActions):
                if action.getName(i).lower() == "press":
                    return action.doAction(i)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app")
    parser.add_argument("timeout", nargs="?", type=float, default=10)
    parser.add_argument("--press")
    args = parser.parse_args()
    app = find_app(args.app, args.timeout)
    if app is None:
        print("no application named %r on the accessibility bus" % args.app, file=sys.stderr)
        return 1
    if args.press is not None and not press(app, args.press):
        print("no list item %r to press" % args.press, file=sys.stderr)
        return 1
    flat = lambda s: s.replace("\n", "\\n").replace("\t", " ")
    for obj, depth in walk(app):
        print("%s%s\t%s\t%s" % ("  " * depth, obj.getRoleName(), flat(obj.name or ""),
                                flat(text_of(obj))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
