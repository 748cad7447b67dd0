#!/usr/bin/env python3
"""Sortavo opens a log named on its command line, seen from outside the process.

Starts Xvfb (800 x 600) with openbox and the sorter with a console's log as its argument, as a
person does from a shell or a file manager:

  - the main window comes up maximised with the log open: its title names the log, and no file
    dialog was needed;
  - a screenshot of the list is kept for people to look at (its columns show their texts
    whole);
  - the window manager's close ends the program with exit code 0.

Exits with 77 (CTest's skip) when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import Failure, close_by_window_manager, log, poll, run_on_desktop  # noqa: E402

TITLE = "Morvest Log File Sorter"
LOG_LINES = 500


def write_log(path):
    """A console's log file: its stamp, an event and its second text, CR LF line ends."""
    with open(path, "w", encoding="latin-1", newline="") as f:
        for i in range(LOG_LINES):
            f.write(f"Aug 07 14:{i // 60 % 60:02d}:{i % 60:02d} ALARM {i % 512 + 1} Acknowl. "
                    f"by the duty operator at the lobby desk\r\n")


def open_from_command_line(args, desk):
    desk.start_display()
    desk.env["QT_QPA_PLATFORM"] = "xcb"
    # The detector's leak report would only count the X libraries' caches kept to the end.
    desk.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"
    desk.env["MOR_REGISTRY_FILE"] = os.path.join(desk.work, "registry")
    desk.env["MOR_DRIVE_ROOT"] = os.path.join(desk.work, "drives")
    logfile = os.path.join(desk.work, "logfile.txt")
    write_log(logfile)
    errors_path = os.path.join(desk.work, "sortavo-stderr.txt")
    with open(errors_path, "wb") as errors:
        sorter = desk.start([args.sortavo, logfile], stdout=subprocess.DEVNULL, stderr=errors)
        program = os.path.basename(args.sortavo)

        def opened():
            found = [w for w in desk.windows(program) if TITLE in w["name"]]
            return (found[0] if found and "logfile.txt" in found[0]["name"]
                    and found[0]["w"] >= 700 and found[0]["h"] >= 450 else None)
        try:
            frame = poll("maximised main window with the log open", opened, 60)
        except Failure:
            desk.shot("sortavo-command-line-not-opened.png")
            log(f"windows of {program}: {desk.windows(program)}")
            raise
        others = [w for w in desk.windows(program) if w["id"] != frame["id"]]
        if others:
            raise Failure(f"more windows than the main one: {[w['name'] for w in others]}")
        log(f"'{frame['name']}' at ({frame['x']}, {frame['y']}), {frame['w']} x {frame['h']}")
        time.sleep(0.5)  # let the list paint before the picture; nothing is asserted on time
        desk.shot("sortavo-command-line.png")
        try:
            close_by_window_manager(desk, frame, sorter, "the sorter",
                                    "sortavo-command-line-not-closed.png")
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
    return run_on_desktop(args, "sortavo-command-line-", open_from_command_line)


if __name__ == "__main__":
    sys.exit(main())
