#!/usr/bin/env python3
"""The unit unplugged with nobody at the console, then a menu held open over the dead port.

On Xvfb (800 x 600) with openbox, the standalone console Mor3a_DX runs on the sample site with
the simulated interface unit on a pseudo-terminal as its COM1, admin logged in:

  - the unit's "unplug" ends the link: "Serial Link Breach!" comes at once, and for
    UNANSWERED_S, while nobody answers it, it stays the one box of the console on the screen
    (the dead port's warning, due about 12 s after the last answer, waits for it);
  - once it is answered, the menu bar's Help menu is opened from the keyboard and held for
    HELD_S: it stays open and no box comes over it;
  - Escape closes the menu: the warning (or a breach told again meanwhile) comes then, one box
    at a time, and each is answered;
  - the window manager's close of the main window ends the console with 0.

Exits with 77 (CTest's skip) when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import (ADMIN, EVENT_S, Failure, close_by_window_manager,  # noqa: E402
                           console_arguments, log, log_lines, logged_in, menu_from_keyboard,
                           poll, run_timed, start_console, type_login)
from desktop_no_maps import answer, boxes  # noqa: E402

# The menu bar's Help menu: the fourth, after Log, Video and "Pr. Chcs".
HELP_MENU = ["Right", "Right", "Right", "Return"]
UNANSWERED_S = 30
HELD_S = 30
LOOK_EVERY_S = 1.0
# How long no box may come after the last answer before the boxes count as all answered.
BOXES_QUIET_S = 3.0


def watch(desk, seconds, check, shot):
    """Looks at the screen every LOOK_EVERY_S for `seconds`; `check` raises what it finds
    wrong. One screenshot half-way."""
    start = time.monotonic()
    shot_taken = False
    while time.monotonic() - start < seconds:
        check()
        if not shot_taken and time.monotonic() - start > seconds / 2:
            desk.shot(shot)
            shot_taken = True
        time.sleep(LOOK_EVERY_S)


def dead_port_run(args, desk):
    console, program, site, unit, box = start_console(args, desk)
    pid = console.pid
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program, site, "admin")

    def tell_unit(command):
        unit.stdin.write(f"{command}\n".encode())
        unit.stdin.flush()

    tell_unit("unplug")
    poll("\"Serial port lost:\" in the log",
         lambda: any(line.startswith("Serial port lost:") for line in log_lines(site)), EVENT_S)
    breach = poll("the \"Serial Link Breach!\" notice", lambda: boxes(desk, program), EVENT_S)

    def one_box():
        shown = boxes(desk, program)
        if len(shown) != 1:
            desk.shot("dead-port-boxes.png")
            raise Failure(f"{len(shown)} boxes of the console on the screen, not the one notice")
    watch(desk, UNANSWERED_S, one_box, "dead-port-unanswered.png")
    log(f"the breach notice stood alone for {UNANSWERED_S} s with nobody answering")
    answer(desk, program, breach[0], "the breach notice")

    menu_from_keyboard(desk, pid, frame, HELP_MENU, "the Help menu")

    def held():
        if boxes(desk, program):
            desk.shot("dead-port-box-over-menu.png")
            raise Failure("a box came up over the open Help menu")
        if not desk.popups(pid):
            desk.shot("dead-port-menu-closed.png")
            raise Failure("the Help menu closed under the operator")
    watch(desk, HELD_S, held, "dead-port-menu-held.png")
    log(f"the Help menu stayed open for {HELD_S} s over the dead port, no box over it")

    desk.run("xdotool", "key", "Escape")
    poll("the Help menu closed", lambda: not desk.popups(pid), EVENT_S)
    first = poll("the box that waited for the menu", lambda: boxes(desk, program), EVENT_S)
    desk.shot("dead-port-after-menu.png")
    answered = 0
    quiet_since = time.monotonic()
    shown = first
    while True:
        if len(shown) > 1:
            desk.shot("dead-port-boxes.png")
            raise Failure(f"{len(shown)} boxes of the console on the screen at once")
        if shown:
            answer(desk, program, shown[0], "the box")
            answered += 1
            quiet_since = time.monotonic()
        elif time.monotonic() - quiet_since > BOXES_QUIET_S:
            break
        time.sleep(0.2)
        shown = boxes(desk, program)
    log(f"{answered} box(es) came after the menu closed, one at a time")
    close_by_window_manager(desk, frame, console, "the console", "dead-port-not-closed.png")
    log("closed by the window manager: exit 0")
    tell_unit("close")
    unit.stdin.close()
    unit.wait(timeout=10)


def main():
    return run_timed(console_arguments(__doc__), "desktop-dead-port-", dead_port_run,
                     "dead-port-")


if __name__ == "__main__":
    sys.exit(main())
