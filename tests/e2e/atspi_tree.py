#!/usr/bin/python3
"""Prints the accessibility tree of the running program as AT-SPI shows it to a
screen reader: one line per object, "role<TAB>name<TAB>text<TAB>description<TAB>states",
indented by depth; the states are those of STATES that the object has, joined by
commas. With --press, first activates the first answer line (check box) whose name starts with
PREFIX (its default action), as a screen reader user does to tick an answer line.
Waits up to TIMEOUT seconds for the program to register; with --pid, for the
program of that process.
Usage: atspi_tree.py APP_NAME [TIMEOUT] [--pid PID] [--press PREFIX]"""
import argparse
import sys
import time

import pyatspi

STATES = [("focused", pyatspi.STATE_FOCUSED), ("selected", pyatspi.STATE_SELECTED),
          ("checked", pyatspi.STATE_CHECKED), ("showing", pyatspi.STATE_SHOWING),
          ("checkable", pyatspi.STATE_CHECKABLE)]


def find_app(name, timeout, pid=None):
    deadline = time.monotonic() + timeout
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.name != name:
                continue
            if pid is None or app.get_process_id() == pid:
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


def states_of(obj):
    states = obj.getState()
    return ",".join(name for name, state in STATES if states.contains(state))


def walk(obj, depth=0):
    yield obj, depth
    for child in obj:
        if child is not None:
            yield from walk(child, depth + 1)


def press(app, prefix):
    """The default action, as a screen reader activates an object."""
    for obj, _ in walk(app):
        if obj.getRoleName() == "check box" and (obj.name or "").startswith(prefix):
            action = obj.queryAction()
            return action.nActions > 0 and action.doAction(0)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app")
    parser.add_argument("timeout", nargs="?", type=float, default=10)
    parser.add_argument("--pid", type=int)
    parser.add_argument("--press")
    args = parser.parse_args()
    app = find_app(args.app, args.timeout, args.pid)
    if app is None:
        print("no application named %r on the accessibility bus" % args.app, file=sys.stderr)
        return 1
    if args.press is not None and not press(app, args.press):
        print("no list item %r to press" % args.press, file=sys.stderr)
        return 1
    flat = lambda s: (s or "").replace("\n", "\\n").replace("\t", " ")
    for obj, depth in walk(app):
        print("%s%s\t%s\t%s\t%s\t%s" % ("  " * depth, obj.getRoleName(), flat(obj.name),
                                        flat(text_of(obj)), flat(obj.description),
                                        states_of(obj)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
