#!/usr/bin/env python3
"""Sortavo on a real X display under a window manager, seen from outside the process.

Starts Xvfb (800 x 600) with openbox and the sorter with a profile of its own, then checks what
a person would see:

  - the main window "Morvest Log File Sorter" comes up maximised;
  - Ctrl+O opens the file dialog; typing a log's path opens it, and the window's title names it;
  - the window manager's close (Alt+F4 under openbox) ends the program with exit code 0.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_refusal import keys_for  # noqa: E402
from desktop_smoke import Failure, close_by_window_manager, log, poll, run_on_desktop  # noqa: E402

TITLE = "Morvest Log File Sorter"


def run_sorter(args, desk):
    desk.start_display()
    desk.env["QT_QPA_PLATFORM"] = "xcb"
    desk.env["MOR_REGISTRY_FILE"] = os.path.join(desk.work, "registry")
    desk.env["MOR_DRIVE_ROOT"] = os.path.join(desk.work, "drives")
    logfile = os.path.join(desk.work, "logfile.txt")
    with open(logfile, "w", encoding="latin-1", newline="") as f:
        for i in range(200):
            f.write(f"Aug 07 14:03:{i % 60:02d} Alarm {i} Acknowledged\r\n")
    errors_path = os.path.join(desk.work, "sortavo-stderr.txt")
    errors = open(errors_path, "wb")
    sorter = desk.start([args.sortavo], env=desk.env, stdout=subprocess.DEVNULL, stderr=errors)
    program = os.path.basename(args.sortavo)

    def main_window():
        found = [w for w in desk.windows(program) if TITLE in w["name"]]
        return found[0] if found and found[0]["w"] >= 700 and found[0]["h"] >= 450 else None

    try:
        frame = poll("maximised main window", main_window, 60)
    except Failure:
        desk.shot("sortavo-no-window.png")
        log(f"windows of {program}: {desk.windows(program)}")
        raise
    log(f"main window '{frame['name']}' at ({frame['x']}, {frame['y']}), "
        f"{frame['w']} x {frame['h']}")
    desk.shot("sortavo-start.png")

    desk.run("xdotool", "windowactivate", "--sync", frame["id"])
    desk.run("xdotool", "key", "ctrl+o")
    dialog = poll("file dialog",
                  lambda: [w for w in desk.windows(program) if w["id"] != frame["id"]], 20)[0]
    desk.run("xdotool", "windowactivate", "--sync", dialog["id"])
    time.sleep(0.5)  # let it paint before the picture; nothing is asserted on time
    desk.shot("sortavo-file-dialog.png")
    # The build may lie under a folder whose name is not ASCII: its characters get keys of
    # their own first, or the first of them typed could be lost.
    beyond_ascii = sorted({c for c in logfile if ord(c) > 127})
    if beyond_ascii:
        keys_for(desk, beyond_ascii)
    desk.run("xdotool", "type", "--delay", "20", logfile)
    desk.run("xdotool", "key", "Return")
    def title_names_log():
        return "logfile.txt" in desk.run("xdotool", "getwindowname", frame["id"]).stdout

    try:
        poll("log in the title", title_names_log, 20)
    except Failure:
        desk.shot("sortavo-not-opened.png")
        raise
    time.sleep(0.5)  # let the list paint before the picture; nothing is asserted on time
    desk.shot("sortavo-log.png")
    log("the log opened through the file dialog")

    try:
        close_by_window_manager(desk, frame, sorter, "the sorter", "sortavo-not-closed.png")
    except Failure as failure:
        errors.flush()
        with open(errors_path, encoding="latin-1") as f:
            raise Failure(f"{failure}:\n{f.read()[-3000:]}")
    log("closed by the window manager: exit 0")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sortavo", required=True)
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    args = parser.parse_args()
    return run_on_desktop(args, "sortavo-desktop-", run_sorter)


if __name__ == "__main__":
    sys.exit(main())
