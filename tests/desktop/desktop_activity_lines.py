#!/usr/bin/env python3
"""Every report the unit is answered for and every line of a login is kept, seen from outside.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit (recording
every command it gets) and Mor3a_DX, as the smoke check starts them, with the full log off:

  - logged in as admin, the sample's alarm 20 ("Panic button, control room desk.", a contact
    programmed without an icon) is raised at the unit: the console acknowledges it on the line
    ("020+01~") and admin's activity log gets "ALARM 20 On" with its description, though it
    raises nothing;
  - after "Log-Out", the users' folder is a file (no folder can be made below it, whoever runs
    the console): oper's login tells "Cannot Write The Activity Log" in one box; his log-in,
    alarm 20, alarm 2 and his log-out all land in logfile.txt, and no second box comes.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_loggedout import recorded  # noqa: E402
from desktop_smoke import (ADMIN, EVENT_S, LOGIN, OPERATOR, Failure,  # noqa: E402
                           activity_lines, close_by_window_manager, log_lines, console_arguments, log,
                           log_out, logged_in, login_box, poll, run_timed, start_console,
                           type_login)

KEY = "Morvest - 32-bit Korvane\\\\Mor3"
FULL_LOG_OFF = f"{KEY}\tdatafile\tfullogfile\tstr\tNo"
PANIC_ON = "ALARM 20 On\tPanic button, control room desk."
SERVER_ROOM_ON = "ALARM 2 On\tMotion in the server room."
BOX_NAME = "Mor3"
TOLD = "Activity log not written"
# How long the console is watched for a second box after the lines it tells of.
QUIET_S = 3


def kept_in_log(site, text):
    """The log file's lines that keep `text` for the activity log."""
    return [line for line in log_lines(site) if line.startswith(TOLD) and text in line]


def boxes(desk, program):
    return [w for w in desk.windows(program) if w["name"] == BOX_NAME]


def raise_at_unit(unit, frame):
    unit.stdin.write(f"frame {frame}\n".encode())
    unit.stdin.flush()


def activity_lines_run(args, desk):
    record = os.path.join(desk.work, "unit-record.txt")
    console, program, site, unit, box = start_console(
        args, desk, registry_lines=(FULL_LOG_OFF,), unit_args=("--record", record))
    pid = console.pid
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program, site, "admin")

    raise_at_unit(unit, "@V020")
    poll("the console's acknowledge \"020+01~\" at the unit",
         lambda: "020+01~" in recorded(record), EVENT_S)
    poll(f"\"{PANIC_ON}\" in admin's activity log",
         lambda: PANIC_ON in activity_lines(site, "admin"), EVENT_S)
    desk.shot("activity-panic.png")
    log("alarm 20, a contact without an icon, acknowledged and in the activity log")
    log_out(desk, pid, program, site, "admin")

    # The users' folder cannot be written: a file stands where it belongs.
    users = os.path.join(site, "users")
    shutil.move(users, os.path.join(site, "users-before"))
    with open(users, "w") as f:
        f.write("in the way\n")
    desk.run("xdotool", "mousemove", str(LOGIN[0]), str(LOGIN[1]), "click", "1")
    type_login(desk, poll("login box", lambda: login_box(desk, program), EVENT_S), OPERATOR)
    told = poll("the box telling the activity log cannot be written",
                lambda: (boxes(desk, program) or [None])[0], EVENT_S)
    desk.shot("activity-unwritable-box.png")
    desk.run("xdotool", "windowactivate", "--sync", told["id"])
    desk.run("xdotool", "key", "Return")
    poll("the box closed", lambda: not boxes(desk, program), EVENT_S)
    logged_in(desk, program)
    log("oper logged in; the box said the activity log cannot be written")

    raise_at_unit(unit, "@V020")
    raise_at_unit(unit, "@V002")
    for text in ("Log In\toper", PANIC_ON, SERVER_ROOM_ON):
        poll(f"\"{text}\" kept in the log file", lambda t=text: kept_in_log(site, t), EVENT_S)
    deadline = time.monotonic() + QUIET_S
    while time.monotonic() < deadline:
        if boxes(desk, program):
            desk.shot("activity-second-box.png")
            raise Failure("a second box came for the same unwritable activity log")
        time.sleep(0.3)
    desk.shot("activity-unwritable-alarm.png")

    desk.run("xdotool", "mousemove", str(LOGIN[0]), str(LOGIN[1]), "click", "1")
    poll("the \"Log\" menu", lambda: desk.popups(pid), EVENT_S)
    desk.run("xdotool", "key", "Down", "Down", "Return")
    poll("\"Log Out\" kept in the log file", lambda: kept_in_log(site, "Log Out"), EVENT_S)
    if boxes(desk, program):
        desk.shot("activity-second-box.png")
        raise Failure("a second box came for the same unwritable activity log")
    lines = log_lines(site)
    if "Disabling longlogfile" not in lines:
        raise Failure("the full log was not off")
    for text in ("Log In\toper", PANIC_ON, SERVER_ROOM_ON, "Log Out"):
        if len(kept_in_log(site, text)) != 1:
            raise Failure(f"\"{text}\" is kept {len(kept_in_log(site, text))} times in the log")
    log("every line of oper's login is in logfile.txt with the full log off, and one box")
    # The console first: a unit that goes away before it would be told as a lost port.
    close_by_window_manager(desk, frame, console, "the console", "activity-not-closed.png")
    unit.stdin.write(b"close\n")
    unit.stdin.close()


def main():
    return run_timed(console_arguments(__doc__), "desktop-activity-", activity_lines_run,
                     "activity-")


if __name__ == "__main__":
    sys.exit(main())
