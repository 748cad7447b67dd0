#!/usr/bin/env python3
"""The interface unit's device pulled out and plugged in again while the console runs.

On Xvfb (800 x 600) with openbox, the standalone console Mor3a_DX runs on the sample site with
the simulated interface unit on a pseudo-terminal as its COM1, admin logged in:

  - once the link is up (the console answers the unit's test frames), the unit's "unplug"
    hangs its end up and removes the device's path: the console ends the link with one
    "Serial port lost:" line in its log, and no line per command afterwards, and tells the
    operator ("Serial Link Breach!");
  - the unit's "plug" makes the device again at the same path; the boxes that told of the lost
    link are answered, and the menu bar's Help > "Reinitialize Serial Comm." opens the device
    again ("COM port initialization\tOK" in admin's activity log);
  - an alarm raised at the unit while its device was away reaches admin's activity log once
    the console has asked the unit for every input anew ("ALARM 2 On"), and one raised after
    the reopening too ("ALARM 1 On");
  - the window manager's close of the main window ends the console with 0.

Exits with 77 (CTest's skip) when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import (ADMIN, EVENT_S, SERVER_ROOM_ALARM, Failure,  # noqa: E402
                           activity_lines, close_by_window_manager, log_lines, close_menus,
                           console_arguments, log, logged_in, menu_from_keyboard, poll, run_timed,
                           start_console, type_login)

# The sample's alarm 1, the lobby door.
LOBBY_DOOR_ALARM = 1
# The menu bar's Help menu: the fourth, after Log, Video and "Pr. Chcs". Its items: "System
# Info", "Reconnect Net/List Slaves", "Reinitialize Serial Comm.", a separator and "About
# Korvane"; Up from the first wraps to the last, and once more reaches the command.
HELP_MENU = ["Right", "Right", "Right", "Return"]
REINITIALIZE = ["Up", "Up", "Return"]
OPENED = "COM port initialization\tOK"
# The console's message boxes and its breach notice carry the program's title.
BOX_TITLE = "Mor3"
# How long no box of the console may come up before the menu is used.
BOXES_QUIET_S = 1.5


def count_lines(lines, start):
    return sum(1 for line in lines if line.startswith(start))


def answer_boxes(desk, program):
    """Answers the console's boxes (the breach notice, "COM port initialization error") until
    none has come for BOXES_QUIET_S; how many were answered."""
    answered = 0
    quiet_since = time.monotonic()
    while time.monotonic() - quiet_since < BOXES_QUIET_S:
        boxes = [w for w in desk.windows(program) if w["name"] == BOX_TITLE]
        if not boxes:
            time.sleep(0.2)
            continue
        desk.shot(f"replug-box-{answered}.png")
        desk.run("xdotool", "windowactivate", "--sync", boxes[0]["id"])
        desk.run("xdotool", "key", "Return")
        poll("the box answered",
             lambda: boxes[0]["id"] not in {w["id"] for w in desk.windows(program)}, EVENT_S)
        answered += 1
        quiet_since = time.monotonic()
    return answered


def replug_run(args, desk):
    record = os.path.join(desk.work, "interface-unit-record.txt")
    console, program, site, unit, box = start_console(args, desk,
                                                      unit_args=["--record", record])
    desk.kept.append(record)
    pid = console.pid
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program, site, "admin")

    def recorded():
        if not os.path.exists(record):
            return ""
        with open(record, encoding="latin-1") as f:
            return f.read()
    # The link is up: the console has answered one of the unit's test frames.
    poll("the console's answer \"000>00~\" to a test frame at the unit",
         lambda: "000>00~" in recorded(), EVENT_S)

    def tell_unit(command):
        unit.stdin.write(f"{command}\n".encode())
        unit.stdin.flush()

    link = os.path.join(desk.work, "interface-unit-port")
    tell_unit("unplug")
    poll("\"Serial port lost:\" in the log",
         lambda: count_lines(log_lines(site), "Serial port lost:") == 1, EVENT_S)
    log("the console ended the link: \"Serial port lost:\" in its log")
    breach = poll("the \"Serial Link Breach!\" notice",
                  lambda: [w for w in desk.windows(program) if w["name"] == BOX_TITLE], EVENT_S)
    desk.shot("replug-breach.png")
    log(f"the breach told: {len(breach)} box(es) of the console up")
    poll("the device's path gone", lambda: not os.path.lexists(link), EVENT_S)
    # Raised while the device is away: the unit holds it, and reports it when asked.
    tell_unit(f"frame @V{SERVER_ROOM_ALARM:03d}")
    tell_unit("plug")
    poll("the device's path back", lambda: os.path.exists(link), EVENT_S)
    log("the unit's device is back at its path")

    opened_before = sum(1 for line in activity_lines(site, "admin") if line == OPENED)
    deadline = time.monotonic() + EVENT_S

    def reopened():
        return sum(1 for line in activity_lines(site, "admin") if line == OPENED) > opened_before
    # A box of the lost link may come up just as the menu is asked for, which takes the keys:
    # the boxes are answered and the command given again.
    while not reopened():
        if time.monotonic() > deadline:
            desk.shot("replug-not-reopened.png")
            raise Failure(f"no new \"{OPENED}\" in admin's activity log within {EVENT_S} s")
        answered = answer_boxes(desk, program)
        log(f"{answered} box(es) of the lost link answered")
        menu_from_keyboard(desk, pid, frame, HELP_MENU, "the Help menu")
        desk.shot("replug-help-menu.png")
        desk.run("xdotool", "key", *REINITIALIZE)
        try:
            poll(f"\"{OPENED}\" in admin's activity log", reopened, 10)
        except Failure:
            close_menus(desk, pid)
            log("not reopened yet; again")
    log("Help > Reinitialize Serial Comm. opened the device again")

    for number, when in ((SERVER_ROOM_ALARM, "while the device was away"),
                         (LOBBY_DOOR_ALARM, "after the reopening")):
        if number == LOBBY_DOOR_ALARM:
            tell_unit(f"frame @V{number:03d}")
        on = f"ALARM {number} On"
        poll(f"\"{on}\" in admin's activity log",
             lambda: any(line.startswith(on) for line in activity_lines(site, "admin")),
             EVENT_S)
        log(f"an alarm raised at the unit {when}: \"{on}\" in the activity log")
    desk.shot("replug-alarm.png")
    lines = log_lines(site)
    if count_lines(lines, "Serial port lost:") != 1 or count_lines(lines, "Error 1 in WriteFileS"):
        raise Failure("the log holds more than the one line of the lost port: "
                      f"{[line for line in lines if 'Serial' in line or 'Error' in line]}")
    answer_boxes(desk, program)
    close_by_window_manager(desk, frame, console, "the console", "replug-not-closed.png")
    log("closed by the window manager: exit 0")
    tell_unit("close")
    unit.stdin.close()
    unit.wait(timeout=10)


def main():
    return run_timed(console_arguments(__doc__), "desktop-replug-", replug_run, "replug-")


if __name__ == "__main__":
    sys.exit(main())
