#!/usr/bin/python3
"""Runs Orca, the desktop's screen reader, with its speech written to LOG instead of
played: each utterance as a line "SPEECH OUTPUT: '...'" of Orca's own debug log, which
it writes whether or not a speech server answers. The log is written a line at a time,
so that a reader waiting for an utterance sees it as soon as Orca has said it; Orca's
own launcher buffers it, and an utterance could wait there until Orca next logged.
Orca's preferences are read from, and kept in, PREFS (the test's own folder).

Orca's launcher refuses to start while another Orca of the same user runs (another test
at the same time on a shared machine): this one is started without that check, and
under this script's name, so that it neither refuses nor is refused by another.
Usage: orca_speech.py LOG PREFS"""
import sys


def main():
    log, prefs = sys.argv[1], sys.argv[2]
    from orca import debug

    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(log, "w", buffering=1, encoding="utf-8")

    import gi

    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk

    if Gdk.Display.get_default() is None:
        print("orca_speech: no X display", file=sys.stderr)
        return 1
    from orca import orca

    manager = orca.getSettingsManager()
    # No speech server: the utterances go to the log alone; no key echo, which would
    # put the name of every key pressed between them.
    manager.activate(prefs, {"speechServerFactory": "", "speechFactoryModules": [],
                             "enableKeyEcho": False})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
