#!/usr/bin/python3
"""Listens, as a screen reader does, for the notifications that the program of
process PID shows (the navigator's news of the record it has moved to), and prints
the name of each as it is shown, one a line. With --labels, it prints as well what
it is told of labels: "name<TAB>N" for a label's new name N, "text<TAB>T" for text T
put into one. Once listening, it presses the push button named BUTTON through
AT-SPI: that press reaches the program after the program has learnt of the listener,
so its news is not missed. Ends after COUNT notifications, or fails after TIMEOUT
seconds.
Usage: atspi_news.py PID BUTTON COUNT [TIMEOUT] [--labels]"""
import sys

import pyatspi
from gi.repository import GLib


def find(obj, role, name):
    if obj.getRoleName() == role and obj.name == name:
        return obj
    for child in obj:
        if child is not None:
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def main():
    labels = "--labels" in sys.argv
    args = [a for a in sys.argv[1:] if a != "--labels"]
    pid, button, count = int(args[0]), args[1], int(args[2])
    timeout = float(args[3]) if len(args) > 3 else 20
    app = next((a for a in pyatspi.Registry.getDesktop(0)
                if a is not None and a.get_process_id() == pid), None)
    if app is None:
        print("no program of process %d on the accessibility bus" % pid, file=sys.stderr)
        return 1
    seen = []
    outcome = {"status": 1}

    def shown(event):
        if event.detail1 != 1 or event.source.getRoleName() != "notification":
            return
        seen.append(event.source.name)
        print(event.source.name, flush=True)
        if len(seen) == count:
            outcome["status"] = 0
            pyatspi.Registry.stop()

    def press():
        target = find(app, "push button", button)
        if target is None:
            print("no push button %r" % button, file=sys.stderr)
            pyatspi.Registry.stop()
            return False
        action = target.queryAction()
        for i in range(action.nActions):
            if action.getName(i).lower() == "press":
                action.doAction(i)
        return False

    def give_up():
        print("%d of %d notifications in %g s" % (len(seen), count, timeout), file=sys.stderr)
        pyatspi.Registry.stop()
        return False

    def renamed(event):
        if labels and event.source.getRoleName() == "label":
            print("name\t%s" % event.source.name, flush=True)

    def inserted(event):
        if labels and event.source.getRoleName() == "label":
            print("text\t%s" % event.any_data, flush=True)

    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    # As a screen reader, which keeps names it has read until they are reported changed.
    pyatspi.Registry.registerEventListener(renamed, "object:property-change:accessible-name")
    pyatspi.Registry.registerEventListener(inserted, "object:text-changed:insert")
    GLib.idle_add(press)
    GLib.timeout_add(int(timeout * 1000), give_up)
    pyatspi.Registry.start()
    return outcome["status"]


if __name__ == "__main__":
    sys.exit(main())
