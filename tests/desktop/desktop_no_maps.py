#!/usr/bin/env python3
"""A user without maps gets one box at his login, however long he leaves it, seen from outside.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit and Mor3a_DX,
as the smoke check starts them. The administrator makes a user in the Users dialog's "New"
(user name, full name and password: no map, no right) and closes the station; the new user
logs in:

  - the box "For Proper Operation Maps Must Be Assigned..." shows, and for WATCH_S, while the
    console's timers, its clock and the mouse keep its loop busy, it stays the one box on the
    screen;
  - once it is answered, the "Log" menu drops down from the keyboard and its "Log-Out" logs
    him out; the window manager's close then ends the console with 0.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import (ADMIN, EVENT_S, Failure, activity_lines,  # noqa: E402
                           close_by_window_manager, console_arguments, dialog, log, logged_in,
                           login_box, menu_from_keyboard, poll, run_timed, start_console,
                           type_login)

NEW_USER = ("nomaps", "nomaps1")
NEW_FULL_NAME = "No Maps Yet"
BOX_NAME = "Mor3"
# "Users" in "Pr. Chcs": the eleventh enabled item for admin.
USERS_ITEM_DOWNS = 10
# How long the new user's box is watched: the idle pass used to add a box every few seconds.
WATCH_S = 120
LOOK_EVERY_S = 2.0


def boxes(desk, program):
    return [w for w in desk.windows(program) if w["name"] == BOX_NAME]


def answer(desk, program, window, what):
    """Return in `window` (a box or dialog), and waits until it is gone."""
    desk.run("xdotool", "windowactivate", "--sync", window["id"])
    desk.run("xdotool", "key", "Return")
    poll(f"{what} closed",
         lambda: window["id"] not in {w["id"] for w in desk.windows(program)}, EVENT_S)


def make_user_without_maps(desk, pid, program, site, frame):
    """As admin: Users, his password, "New", then the three fields and OK."""
    menu_from_keyboard(desk, pid, frame, ["Right", "Right", "Return"], "the \"Pr. Chcs\" menu")
    desk.run("xdotool", "key", *["Down"] * USERS_ITEM_DOWNS, "Return")
    users = dialog(desk, program, "Users")
    desk.run("xdotool", "windowactivate", "--sync", users["id"])
    desk.run("xdotool", "type", "--delay", "30", ADMIN[1])
    # The password opens the list, which takes the focus; "New" comes after OK.
    desk.run("xdotool", "key", "Return")
    time.sleep(0.5)
    desk.run("xdotool", "key", "Tab", "Tab", "space")
    new_user = dialog(desk, program, "New User")
    desk.run("xdotool", "windowactivate", "--sync", new_user["id"])
    for text in (NEW_USER[0], NEW_FULL_NAME, NEW_USER[1]):
        desk.run("xdotool", "type", "--delay", "30", text)
        desk.run("xdotool", "key", "Return")
    # Return on OK: the question before the save.
    desk.run("xdotool", "key", "Return")
    question = poll("the question before the save", lambda: (boxes(desk, program) or [None])[0],
                    EVENT_S)
    desk.shot("no-maps-new-user.png")
    answer(desk, program, question, "the question before the save")
    line = f"New User\t{NEW_FULL_NAME}"
    poll(f"\"{line}\" in admin's activity log",
         lambda: any(l.startswith(line) for l in activity_lines(site, "admin")), EVENT_S)
    desk.run("xdotool", "windowactivate", "--sync", users["id"])
    desk.run("xdotool", "key", "Escape")
    poll("the Users dialog closed",
         lambda: users["id"] not in {w["id"] for w in desk.windows(program)}, EVENT_S)
    log(f"admin made \"{NEW_USER[0]}\" without maps in the Users dialog")


def watch_one_box(desk, program):
    """The new user's box comes, and stays the only one for WATCH_S."""
    first = poll("the box for a user without maps",
                 lambda: (boxes(desk, program) or [None])[0], EVENT_S)
    desk.shot("no-maps-box.png")
    deadline = time.monotonic() + WATCH_S
    looks = 0
    while time.monotonic() < deadline:
        # The mouse over the box and the screen keeps the console's loop busy meanwhile.
        x = first["x"] + 20 + (looks % 2) * 40
        desk.run("xdotool", "mousemove", str(x), str(first["y"] + 20))
        shown = boxes(desk, program)
        looks += 1
        if [w["id"] for w in shown] != [first["id"]]:
            desk.shot("no-maps-boxes.png")
            raise Failure(f"{len(shown)} boxes after {looks} looks over "
                          f"{WATCH_S - (deadline - time.monotonic()):.0f} s: "
                          f"{[(w['id'], w['x'], w['y']) for w in shown]}")
        time.sleep(LOOK_EVERY_S)
    log(f"one box for the user without maps over {WATCH_S} s ({looks} looks)")
    return first


def no_maps(args, desk):
    console, program, site, unit, box = start_console(args, desk)
    pid = console.pid
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program)
    make_user_without_maps(desk, pid, program, site, frame)

    # Close Station, and the new user logs in.
    menu_from_keyboard(desk, pid, frame, ["Return"], "the \"Log\" menu")
    desk.run("xdotool", "key", "Return")
    type_login(desk, poll("login box", lambda: login_box(desk, program), EVENT_S), NEW_USER)
    poll(f"\"Log In\" in {NEW_USER[0]}'s activity log",
         lambda: f"Log In\t{NEW_USER[0]}" in activity_lines(site, NEW_USER[0]), EVENT_S)
    first = watch_one_box(desk, program)
    answer(desk, program, first, "the box for a user without maps")

    # The console is his again: the "Log" menu drops down and logs him out.
    menu_from_keyboard(desk, pid, frame, ["Return"], "the \"Log\" menu")
    desk.shot("no-maps-log-menu.png")
    desk.run("xdotool", "key", "Down", "Return")
    poll(f"\"Log Out\" in {NEW_USER[0]}'s activity log",
         lambda: (activity_lines(site, NEW_USER[0]) or [""])[-1] == "Log Out", EVENT_S)
    log(f"after the box the \"Log\" menu logged {NEW_USER[0]} out")
    shown = boxes(desk, program)
    if shown:
        desk.shot("no-maps-left.png")
        raise Failure(f"boxes left after the logout: {[w['id'] for w in shown]}")
    close_by_window_manager(desk, frame, console, "the console", "no-maps-not-closed.png")
    unit.stdin.close()


def main():
    return run_timed(console_arguments(__doc__), "desktop-no-maps-", no_maps, "no-maps-")


if __name__ == "__main__":
    sys.exit(main())
