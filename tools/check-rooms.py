#!/usr/bin/env python3
"""Fails, naming the file and the line, where a source file of a room includes a
header of a room it must not (the same layers as cmake/Rooms.cmake, by folder).

window/, quiz/ and reference/ are one library, the core: MainForm is declared in
window/ and the handlers of the test and of the reference parts are its members,
defined in quiz/*.cpp and reference/*.cpp. So their headers never include
window/, and window/ never includes reference/."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The folders whose headers each room's files may include, besides its own.
MAY_INCLUDE = {
    "platform": set(),
    "quiz": {"platform"},
    "reference": {"platform"},
    "window": {"platform", "quiz"},
    "look": {"platform"},
    "storage": {"platform"},
    "helpviewer": {"platform", "look", "storage"},
    "view": {"platform", "window", "look"},
    "app": {"platform", "window", "quiz", "reference", "look", "storage", "helpviewer",
            "view"},
}
# The handlers' bodies, members of MainForm, see the window.
SOURCES_MAY_ALSO = {"quiz": {"window"}, "reference": {"window"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"')


def main() -> int:
    wrong = []
    for room, allowed in MAY_INCLUDE.items():
        for path in sorted((ROOT / room).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            may = allowed | {room}
            if path.suffix == ".cpp":
                may |= SOURCES_MAY_ALSO.get(room, set())
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in MAY_INCLUDE and match.group(1) not in may:
                    wrong.append(f"{path.relative_to(ROOT)}:{number}: {line.strip()}")
    if wrong:
        print("Includes against the direction of the layers:", file=sys.stderr)
        for item in wrong:
            print("  " + item, file=sys.stderr)
        return 1
    print(f"{len(MAY_INCLUDE)} rooms include only what lies below them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
