#!/usr/bin/env python3
"""A console nobody is logged into only watches and offers the login, seen from outside.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit (recording
every command it gets) and Mor3a_DX, as the smoke check starts them:

  - logged in as admin, the corridor dome clicked on the ground floor and the arrow keys on the
    map steer it: the unit gets the dome's commands (so the keys reach the console at all);
  - after "Log-Out", the Help button opens nothing, every menu of the menu bar reached from the
    keyboard opens no window but the About box and runs nothing: the unit gets no "Clear All
    Alarms" request and the log has no "Ignore serial link breaches"; the arrow keys steer no
    dome;
  - the login button still logs the next user in.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import (ADMIN, LOGIN, OPERATOR, Failure, close_menus,  # noqa: E402
                           console_arguments, go_to_map, log, log_out, logged_in, login_box,
                           menu_from_keyboard, poll, run_timed, start_console, type_login)

# The overview's link to the ground floor and the corridor dome there, as screen points (the
# map view's origin is at (0, 59) on the screen; icons are 24 pixels).
GROUND_FLOOR_LINK = (296 + 12, 150 + 12 + 59)
CORRIDOR_DOME = (170 + 12, 198 + 12 + 59)
CORRIDOR = "003"
# A free spot of the ground floor's map, and the Help button of the top bar.
EMPTY_MAP = (420, 470)
HELP = (588, 37)
# The menus of the menu bar after "Log": Video, Pr. Chcs, Help and the map view's pop-ups.
MENUS_AFTER_LOG = 9
DOWNS = (0, 1, 3)
QUIET_S = 1.2
CLEAR_ALL_ALARMS_REQUEST = "000+63~"
# The About box, the one window the menu bar opens for nobody.
ABOUT_BOX = "Korvane Info"


def recorded(path):
    """The commands the unit got, in order (its record is "<ms> <command>" a line)."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1") as f:
        return [line.split(" ", 1)[-1].strip() for line in f if line.strip()]


def steer(desk, frame):
    """A click on an empty spot of the map gives it the keys; then the arrow keys, held."""
    desk.run("xdotool", "mousemove", str(EMPTY_MAP[0]), str(EMPTY_MAP[1]), "click", "1")
    desk.run("xdotool", "windowactivate", "--sync", frame["id"])
    for key in ("Left", "Up"):
        desk.run("xdotool", "keydown", key)
        time.sleep(0.2)
        desk.run("xdotool", "keyup", key)
    time.sleep(1.5)


def new_windows(desk, program, before):
    deadline = time.monotonic() + QUIET_S
    while time.monotonic() < deadline:
        new = desk.windows(program, before)
        if new:
            return new
        time.sleep(0.2)
    return []


def walk_menus(desk, pid, program, frame):
    """Every item reached from the keyboard in the menus after "Log": none acts."""
    before = {w["id"] for w in desk.windows(program)}
    for menu in range(1, MENUS_AFTER_LOG + 1):
        for downs in DOWNS:
            menu_from_keyboard(desk, pid, frame, ["Right"] * menu + ["Return"], f"menu {menu}")
            if downs == 0 and menu in (1, 2, 3):
                desk.shot(f"loggedout-menu-{menu}.png")
            if downs:
                desk.run("xdotool", "key", *["Down"] * downs)
            desk.run("xdotool", "key", "Return")
            for window in new_windows(desk, program, before):
                if window["name"].startswith(ABOUT_BOX):
                    desk.run("xdotool", "windowactivate", "--sync", window["id"])
                    desk.run("xdotool", "key", "Escape")
                    poll("the About box closed",
                         lambda: window["id"] not in {w["id"] for w in desk.windows(program)},
                         15)
                    continue
                desk.shot("loggedout-opened.png")
                raise Failure(f"menu {menu}, item {downs} opened \"{window['name']}\" while "
                              "nobody is logged in")
            close_menus(desk, pid)
            desk.run("xdotool", "mousemove", str(EMPTY_MAP[0]), str(EMPTY_MAP[1]), "click",
                     "1")
    log(f"the menu bar's {MENUS_AFTER_LOG} menus after \"Log\" run nothing while logged out")


def logged_out(args, desk):
    record = os.path.join(desk.work, "unit-record.txt")
    console, program, site, unit, box = start_console(args, desk, unit_args=("--record", record))
    pid = console.pid
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program)

    go_to_map(desk, GROUND_FLOOR_LINK, "ground floor")
    desk.run("xdotool", "mousemove", str(CORRIDOR_DOME[0]), str(CORRIDOR_DOME[1]), "click", "1")
    poll("the corridor dome's call at the unit",
         lambda: any(c.startswith(CORRIDOR + "#") for c in recorded(record)), 15)
    desk.shot("loggedin-dome.png")
    called = len(recorded(record))
    steer(desk, frame)
    steered = [c for c in recorded(record)[called:] if c.startswith(CORRIDOR)]
    if not steered:
        desk.shot("loggedin-nokeys.png")
        raise Failure("the arrow keys on the map sent the dome nothing while admin was logged "
                      "in: the keys do not reach the map")
    log(f"logged in, the arrow keys steer the dome: {steered}")

    log_out(desk, pid, program, site, "admin")
    desk.shot("loggedout.png")
    clears = recorded(record).count(CLEAR_ALL_ALARMS_REQUEST)
    mark = len(recorded(record))

    before = {w["id"] for w in desk.windows(program)}
    desk.run("xdotool", "mousemove", str(HELP[0]), str(HELP[1]), "click", "1")
    time.sleep(QUIET_S)
    if desk.popups(pid) or new_windows(desk, program, before):
        desk.shot("loggedout-help.png")
        raise Failure("the Help button opened something while nobody is logged in")
    log("the Help button opens nothing")

    walk_menus(desk, pid, program, frame)
    steer(desk, frame)
    after = recorded(record)[mark:]
    dome = [c for c in after if c.startswith(CORRIDOR)]
    if dome:
        raise Failure(f"the dome got {dome} while nobody is logged in")
    if recorded(record).count(CLEAR_ALL_ALARMS_REQUEST) != clears:
        raise Failure("\"Clear All Alarms\" ran while nobody is logged in")
    with open(os.path.join(site, "logfile.txt"), encoding="latin-1") as f:
        if any("Ignore serial link breaches" in line for line in f):
            raise Failure("\"Ignore Serial Handshaking\" ran while nobody is logged in")
    log("logged out, the dome keys and the menu bar's commands reach nothing")

    desk.run("xdotool", "mousemove", str(LOGIN[0]), str(LOGIN[1]), "click", "1")
    type_login(desk, poll("login box", lambda: login_box(desk, program), 20), OPERATOR)
    logged_in(desk, program, site, "oper")
    time.sleep(1)
    desk.shot("loggedin-oper.png")
    log("the login button logs the next user in")
    unit.stdin.write(b"close\n")
    unit.stdin.close()


def main():
    return run_timed(console_arguments(__doc__), "desktop-loggedout-", logged_out)


if __name__ == "__main__":
    sys.exit(main())
