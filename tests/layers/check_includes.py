#!/usr/bin/env python3
"""Holds the application code to the layer rules of its #include lines.

Application code never includes Qt or POSIX headers: only platform/ does. A rule may also keep
folders from including each other (the dialogs' wall has its script: dialogs_rule.py). The
reader control's folders stand on floors: a folder includes only its own and those below it,
and only control/ includes the facade, Vidmora.h. Each finding names file:line, the rule and
the line; the run fails when there is any.

Usage: check_includes.py <source root>
       check_includes.py --self-test
"""

import pathlib
import posixpath
import re
import sys
import tempfile
from dataclasses import dataclass

# The application's trees; those not present yet are skipped.
APPLICATION_ROOTS = ["console", "readerctl", "sitelib", "logsorter", "cardprobe"]

SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inl"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


@dataclass(frozen=True)
class Rule:
    name: str
    # Folders (relative to the source root) whose files the rule holds.
    folders: list
    # Matched against the included name, without its <> or "".
    forbidden: re.Pattern
    why: str
    # Which spelling the rule looks at: "<", '"' or both.
    brackets: str = '<"'


RULES = [
    Rule(
        name="Qt header",
        folders=APPLICATION_ROOTS,
        forbidden=re.compile(r"^Q[A-Z]\w*(\.h)?$|^Qt\w*(/.*)?$"),
        why="application code reaches Qt only through platform/",
    ),
    Rule(
        name="POSIX header",
        folders=APPLICATION_ROOTS,
        forbidden=re.compile(
            r"^(unistd|termios|pthread|fcntl|signal|poll|dlfcn|dirent|semaphore|netdb)\.h$"
            r"|^(sys|arpa|netinet)/"
        ),
        why="application code reaches the system only through platform/",
        brackets="<",
    ),
]
# The console's floors below the application reach it only through console/services.
RULES.append(
    Rule(
        name="console application",
        folders=["console/services", "console/site", "console/document", "console/devices",
                 "console/dialogs"],
        forbidden=re.compile(r"^console/app/"),
        why="the layers below the application reach it through console/services",
        brackets='"',
    )
)
# The dialogs' wall towards the application follows include chains and link lines, so it has
# a script of its own: dialogs_rule.py.

# The reader control's folders by floor, top first: control -> playback, steering, calls,
# browse -> display, unitlink, database -> core. Neighbours on one floor meet through core.
READERCTL_FLOORS = {
    "control": 4,
    "playback": 3,
    "steering": 3,
    "calls": 3,
    "browse": 3,
    "display": 2,
    "unitlink": 2,
    "database": 2,
    "core": 1,
}
READERCTL_FOLDER = re.compile(r"^readerctl/([^/]+)/")
FACADE_HEADER = "Vidmora.h"


def source_files(folder):
    for path in sorted(folder.rglob("*")):
        if path.is_file() and path.suffix in SOURCE_SUFFIXES:
            yield path


def findings(root):
    root = pathlib.Path(root)
    found = []
    for rule in RULES:
        for name in rule.folders:
            folder = root / name
            if not folder.is_dir():
                continue
            for path in source_files(folder):
                text = path.read_text(encoding="latin-1")
                for number, line in enumerate(text.splitlines(), start=1):
                    match = INCLUDE.match(line)
                    if not match or match.group(1) not in rule.brackets:
                        continue
                    if rule.forbidden.search(match.group(2)):
                        relative = path.relative_to(root).as_posix()
                        found.append(
                            f"{relative}:{number}: {rule.name}: {line.strip()} ({rule.why})"
                        )
    return found


def readerctl_findings(root):
    """The reader control's floors and its facade header, on readerctl/'s own files."""
    root = pathlib.Path(root)
    base = root / "readerctl"
    if not base.is_dir():
        return []
    found = []
    for path in source_files(base):
        relative = path.relative_to(root).as_posix()
        parts = path.relative_to(base).parts
        folder = parts[0] if len(parts) > 1 else None  # None: the library's own top files
        text = path.read_text(encoding="latin-1")
        for number, line in enumerate(text.splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(2)
            if name.startswith("."):
                name = posixpath.normpath(posixpath.join(posixpath.dirname(relative), name))
            where = f"{relative}:{number}"
            if posixpath.basename(name) == FACADE_HEADER and folder != "control":
                found.append(f"{where}: facade header: {line.strip()} (only readerctl/control/ "
                             "includes it; a subsystem reaches the control through ControlContext)")
            target = READERCTL_FOLDER.match(name)
            if not target or folder is None:
                continue
            target = target.group(1)
            if folder not in READERCTL_FLOORS:
                found.append(f"{where}: reader-control floor: readerctl/{folder}/ is no folder "
                             "of the design")
                break
            if target == folder:
                continue
            if target not in READERCTL_FLOORS:
                found.append(f"{where}: reader-control floor: {line.strip()} (readerctl/{target}/ "
                             "is no folder of the design)")
            elif READERCTL_FLOORS[target] >= READERCTL_FLOORS[folder]:
                found.append(f"{where}: reader-control floor: {line.strip()} (readerctl/{folder}/ "
                             "includes only the folders below it)")
    return found


def self_test():
    cases = {
        "console/frame/CMainFrame.cpp": ("#include <QWidget>\n", "Qt header"),
        "console/mapview/CLocatorView.h": ("#include <QtWidgets/QLabel>\n", "Qt header"),
        "console/devices/Port.cpp": ("#include <termios.h>\n", "POSIX header"),
        "sitelib/Files.cpp": ("  #  include <sys/stat.h>\n", "POSIX header"),
        "console/dialogs/users/CUsersDlg.cpp": ('#include "console/app/CMor3App.h"\n',
                                                "console application"),
        "console/document/CLocatorDoc.cpp": ('#include "console/app/ConsoleSettings.h"\n',
                                             "console application"),
        # The reader control's offenders: the facade from below, a floor upwards or sideways.
        "readerctl/core/Offender.cpp": ('#include "readerctl/control/Vidmora.h"\n', "facade header"),
        "readerctl/playback/Up.cpp": ('#include "readerctl/control/CommandTable.h"\n',
                                      "reader-control floor"),
        "readerctl/playback/Side.h": ('#include "readerctl/steering/Pump.h"\n',
                                      "reader-control floor"),
        "readerctl/display/Relative.cpp": ('#include "../control/Vidmora.h"\n', "facade header"),
        "readerctl/unitlink/Facade.cpp": ('#include "Vidmora.h"\n', "facade header"),
        "readerctl/unitlink/Engine.cpp": ('#include "readerctl/playback/Playback.h"\n',
                                          "reader-control floor"),
        "readerctl/unitlink/Side.cpp": ('#include "readerctl/display/cDIBSection.h"\n',
                                        "reader-control floor"),
        "readerctl/stray/Odd.cpp": ('#include "readerctl/core/OwnedState.h"\n',
                                    "reader-control floor"),
    }
    allowed = {
        "console/frame/Fine.cpp": '#include "platform/afx/Wnd.h"\n#include <string>\n'
        '// #include <QWidget> in a comment\n#include <queue>\n',
        "console/app/CMor3App.cpp": '#include "console/app/CMor3App.h"\n',
        "console/devices/Link.cpp": '#include "console/services/ConsoleServices.h"\n',
        "platform/afx/Wnd.cpp": "#include <QWidget>\n#include <unistd.h>\n",
        "readerctl/control/Vidmora.cpp": '#include "readerctl/control/Vidmora.h"\n'
        '#include "readerctl/playback/Playback.h"\n#include "readerctl/core/ControlContext.h"\n',
        "readerctl/playback/Playback.cpp": '#include "readerctl/playback/Playback.h"\n'
        '#include "readerctl/core/ControlContext.h"\n',
        "readerctl/Trevicon.cpp": '#include "readerctl/control/VidmoraClass.h"\n',
        "readerctl/unitlink/UnitLink.cpp": '#include "readerctl/core/ControlContext.h"\n',
    }
    failures = []
    with tempfile.TemporaryDirectory() as temp:
        root = pathlib.Path(temp)
        for relative, text in list(allowed.items()) + [(p, t) for p, (t, _) in cases.items()]:
            path = root / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            # Two lines before the include, so the line number is checked too.
            path.write_text("// header\n\n" + text)
        found = findings(root)
        found += readerctl_findings(root)
        for relative, (_, rule) in cases.items():
            if not any(f.startswith(f"{relative}:3: {rule}:") for f in found):
                failures.append(f"missed: {relative} ({rule})")
        for relative in allowed:
            failures += [f"wrongly found: {f}" for f in found if f.startswith(relative + ":")]
    for failure in failures:
        print(failure)
    print("self-test:", "failed" if failures else "passed")
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__.strip())
        return 2
    found = findings(argv[1]) + readerctl_findings(argv[1])
    for finding in found:
        print(finding)
    print(f"check-includes: {len(found)} forbidden include(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
