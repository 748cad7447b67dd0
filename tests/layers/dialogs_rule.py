#!/usr/bin/env python3
"""The dialogs stay below the application.

A dialog library (console/dialogs/<topic>/) reaches the application only through
ConsoleServices. So no file of console/dialogs/ may include, directly or through other headers
of the tree:
  - a header of console/app/ other than ConsoleServices.h, CLogEntry.h, ConsoleSettings.h and
    AppFlags.h (CMor3App.h above all);
  - the header of a source built into mor_app (the main frame, the top bar, the map view),
    which need the application object;
and no CMakeLists.txt of console/dialogs/ may link mor_app.

Each breach is printed as file:line with the chain of includes that leads to it; the exit
status is 1 when there is any. --self-test checks the rule itself on a small tree.
"""

import argparse
import os
import re
import sys
import tempfile
from pathlib import Path

ALLOWED_APP_HEADERS = {"ConsoleServices.h", "CLogEntry.h", "ConsoleSettings.h", "AppFlags.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
SOURCE_EXTENSIONS = {".h", ".hpp", ".cpp", ".cc"}


def mor_app_headers(root):
    """Headers of the sources listed in add_library(mor_app ...) of console/app/CMakeLists.txt."""
    cmake = root / "console" / "app" / "CMakeLists.txt"
    if not cmake.is_file():
        return set()
    text = cmake.read_text(encoding="utf-8", errors="replace")
    block = re.search(r"add_library\(\s*mor_app\s+(?:STATIC\s+)?([^)]*)\)", text)
    if not block:
        return set()
    headers = set()
    for token in block.group(1).split():
        if not token.endswith(".cpp"):
            continue
        token = token.replace("${PROJECT_SOURCE_DIR}/", "")
        source = (root / token) if "/" in token else (cmake.parent / token)
        # CMor3App_Init.cpp and the like belong to CMor3App.h.
        stem = source.stem.split("_")[0]
        header = source.with_name(stem + ".h")
        if header.is_file():
            headers.add(header.resolve())
    return headers


def forbidden_reason(header, root, app_headers):
    app_dir = (root / "console" / "app").resolve()
    if header.parent == app_dir and header.name not in ALLOWED_APP_HEADERS:
        return "a header of the application"
    if header in app_headers:
        return "a header built into mor_app"
    return None


def resolve(include, including_file, root):
    """The file of the tree an include names, or None for system and outside headers."""
    for candidate in (root / include, including_file.parent / include):
        if candidate.is_file():
            return candidate.resolve()
    return None


def includes_of(path, root, cache):
    if path not in cache:
        found = []
        try:
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        except OSError:
            lines = []
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if match:
                target = resolve(match.group(1), path, root)
                if target is not None:
                    found.append((number, target))
        cache[path] = found
    return cache[path]


def include_breaches(root):
    root = root.resolve()
    dialogs = root / "console" / "dialogs"
    app_headers = mor_app_headers(root)
    cache = {}
    breaches = []
    for path in sorted(dialogs.rglob("*")):
        if path.suffix not in SOURCE_EXTENSIONS or not path.is_file():
            continue
        path = path.resolve()
        # Breadth first from each include line of the dialog file, so the chain shown is short.
        for number, first in includes_of(path, root, cache):
            seen = {first}
            queue = [(first, [first])]
            while queue:
                header, chain = queue.pop(0)
                reason = forbidden_reason(header, root, app_headers)
                if reason:
                    shown = " -> ".join(str(h.relative_to(root)) for h in chain)
                    breaches.append(f"{path.relative_to(root)}:{number}: includes {shown}, "
                                    f"{reason}; a dialog asks ConsoleServices instead")
                    break
                for _, deeper in includes_of(header, root, cache):
                    if deeper not in seen:
                        seen.add(deeper)
                        queue.append((deeper, chain + [deeper]))
    return breaches


def link_breaches(root):
    root = root.resolve()
    breaches = []
    for cmake in sorted((root / "console" / "dialogs").rglob("CMakeLists.txt")):
        text = cmake.read_text(encoding="utf-8", errors="replace")
        for call in re.finditer(r"target_link_libraries\s*\(([^)]*)\)", text):
            if re.search(r"(?<![\w-])mor_app(?![\w-])", call.group(1)):
                line = text.count("\n", 0, call.start()) + 1
                breaches.append(f"{cmake.relative_to(root)}:{line}: links mor_app; a dialog "
                                "library links mor_console_services instead")
    return breaches


def check(root):
    return include_breaches(root) + link_breaches(root)


def self_test():
    """The rule on a small tree: what it must let pass and what it must report."""
    files = {
        "console/app/CMor3App.h": "#pragma once\n",
        "console/services/ConsoleServices.h": '#pragma once\n#include "console/services/ConsoleSettings.h"\n',
        "console/services/ConsoleSettings.h": "#pragma once\n",
        "console/app/CMakeLists.txt":
            "add_library(mor_app STATIC\n    CMor3App.cpp\n    CMor3App_Init.cpp\n"
            "    ${PROJECT_SOURCE_DIR}/console/frame/CMainFrame.cpp\n)\n",
        "console/frame/CMainFrame.h": "#pragma once\n",
        "console/frame/CMainFrame.cpp": "",
        "console/frame/Helper.h": '#pragma once\n#include "console/app/CMor3App.h"\n',
        "console/dialogs/good/Good.cpp":
            '#include "console/services/ConsoleServices.h"\n#include <string>\n',
        "console/dialogs/good/CMakeLists.txt":
            "target_link_libraries(good PUBLIC mor_console_services mor_console_services)\n",
        "console/dialogs/bad/Direct.cpp": '#include <vector>\n#include "console/app/CMor3App.h"\n',
        "console/dialogs/bad/Relative.h": '#pragma once\n\n#include "../../app/CMor3App.h"\n',
        "console/dialogs/bad/Through.cpp": '#include "console/frame/Helper.h"\n',
        "console/dialogs/bad/Frame.cpp": '#include "console/frame/CMainFrame.h"\n',
        "console/dialogs/bad/CMakeLists.txt":
            "add_library(bad STATIC Direct.cpp)\n"
            "target_link_libraries(bad PUBLIC\n    mor_afx mor_app)\n",
    }
    expected = [
        "console/dialogs/bad/Direct.cpp:2: includes console/app/CMor3App.h",
        "console/dialogs/bad/Frame.cpp:1: includes console/frame/CMainFrame.h",
        "console/dialogs/bad/Relative.h:3: includes console/app/CMor3App.h",
        "console/dialogs/bad/Through.cpp:1: includes console/frame/Helper.h -> "
        "console/app/CMor3App.h",
        "console/dialogs/bad/CMakeLists.txt:2: links mor_app",
    ]
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        found = check(root)
    ok = len(found) == len(expected) and all(
        line.startswith(prefix) for line, prefix in zip(found, expected))
    if not ok:
        print("the rule reported:", *found, "instead of:", *expected, sep="\n  ")
        return 1
    print(f"self-test: {len(found)} breaches reported as expected")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parents[2],
                        help="the top of the source tree")
    parser.add_argument("--self-test", action="store_true", help="check the rule itself")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    breaches = check(args.root)
    for line in breaches:
        print(line)
    if breaches:
        return 1
    count = sum(1 for p in (args.root / "console" / "dialogs").rglob("*")
                if p.suffix in SOURCE_EXTENSIONS)
    print(f"{count} dialog files include nothing of the application but ConsoleServices")
    return 0


if __name__ == "__main__":
    sys.exit(main())
