#!/usr/bin/env python3
"""What the operator's rights refuse stays refused on the desktop, seen from outside the process.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit (recording
every command it gets) and Mor3a_DX, as the smoke check starts them. The administrator first
shows that the ways in work:

  - the menu bar's "Varnex III Switcher" (from the keyboard) shows the monitor tool bar, and
    its monitor 1 and "Done" open the switcher programming dialog;
  - in programming mode, with the Archive PTZ dome clicked on the first floor, the menu bar's
    "Dbl" menu runs "Clear Setup": the dome's factory reset asks first (answered Cancel).

He leaves the monitor tool bar standing and closes the station; "oper", who holds neither
"Matrix Switcher" nor "Program Button", logs in:

  - the monitor tool bar is gone (a screenshot compare of its place) and clicks where its
    "Done" and monitor 1 stood open nothing;
  - with the same dome clicked, the "Dbl" menu's "Clear Setup" opens nothing and the unit gets
    no factory reset.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_loggedout import new_windows, recorded  # noqa: E402
from desktop_preset_panel import (FIRST_FLOOR_LINK, PROGRAMMING_MAP_TOP,  # noqa: E402
                                  programming_mode_on)
from desktop_recorder_in_front import crop, differing_pixels  # noqa: E402
from desktop_smoke import (ADMIN, EVENT_S, OPERATOR, Failure, close_menus,  # noqa: E402
                           console_arguments, go_to_map, log, logged_in, login_box,
                           menu_from_keyboard, poll, run_timed, settled_value, start_console,
                           type_login)

MAP_TOP = 59
# Where the monitor tool bar stands when shown: at the top of the map, under the site-type
# tool bar in programming mode. Its "Done" and monitor 1, from the bar's top.
MONITOR_BAR = (0, 80, 630, 220)
DONE = (22, 16)
MONITOR_1 = (22, 63)
# "Varnex III Switcher" in "Pr. Chcs": the tenth item, the ninth enabled one for admin.
SWITCHER_ITEM_DOWNS = 8
SWITCHER_DIALOG = "Varnex III Switcher"
# The Archive PTZ, a plain dome of the first floor, where a factory reset asks first.
ARCHIVE = "006"
ARCHIVE_DOME = (40 + 12, 236 + 12)
FACTORY_RESET = ARCHIVE + "M"
CAUTION_BOX = "Mor3"
# The bar's pixels that may differ from the map it stood over (nothing blinks there).
BAR_SLACK = 500


def at(point, top):
    return str(point[0]), str(point[1] + top)


def show_monitor_bar(desk, pid, frame, before):
    menu_from_keyboard(desk, pid, frame, ["Right", "Right", "Return"], "the \"Pr. Chcs\" menu")
    desk.run("xdotool", "key", *["Down"] * SWITCHER_ITEM_DOWNS, "Return")

    def shown():
        shot = desk.shot("refused-monitor-bar.png")
        area = crop(desk, shot, MONITOR_BAR, "refused-monitor-bar-area.png")
        return differing_pixels(desk, before, area) > MONITOR_BAR[2] * MONITOR_BAR[3] // 4
    poll("monitor tool bar", shown, 15, step_s=0.5)


def opens(desk, program, click, name=None):
    """The windows a click opens: those named `name` as they come (within EVENT_S), or all
    that come within a short while, where none may come."""
    before = {w["id"] for w in desk.windows(program)}
    click()
    if name:
        def named():
            return [w for w in desk.windows(program, before) if w["name"].startswith(name)]
        try:
            return poll(f"\"{name}\" window", named, EVENT_S)
        except Failure:
            return []
    return new_windows(desk, program, before)


def close(desk, program, window):
    desk.run("xdotool", "windowactivate", "--sync", window["id"])
    desk.run("xdotool", "key", "Escape")
    poll(f"\"{window['name']}\" closed",
         lambda: window["id"] not in {w["id"] for w in desk.windows(program)}, EVENT_S)


def click(desk, x, y):
    return lambda: desk.run("xdotool", "mousemove", x, y, "click", "1")


def clear_setup(desk, pid, program, frame, top, expected=None):
    """A click on the Archive PTZ (the map starting at `top`), then the "Dbl" menu's first
    item from the keyboard: the windows it opened (the one named `expected`, waited for)."""
    desk.run("xdotool", "mousemove", *at(ARCHIVE_DOME, top), "click", "1")
    time.sleep(1)
    menu_from_keyboard(desk, pid, frame, ["Left", "Return"], "the \"Dbl\" menu")
    desk.shot("refused-dbl-menu.png")
    found = opens(desk, program, lambda: desk.run("xdotool", "key", "Return"), expected)
    close_menus(desk, pid)
    return found


def operator_refused(args, desk):
    record = os.path.join(desk.work, "unit-record.txt")
    console, program, site, unit, box = start_console(args, desk, unit_args=("--record", record))
    pid = console.pid
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program)
    overview = crop(desk, desk.shot("refused-overview.png"), MONITOR_BAR,
                    "refused-overview-area.png")

    # The administrator: the monitor tool bar, its "Done" programs the switcher.
    show_monitor_bar(desk, pid, frame, overview)
    desk.run("xdotool", "mousemove", *at(MONITOR_1, MONITOR_BAR[1]), "click", "1")
    switcher = opens(desk, program, click(desk, *at(DONE, MONITOR_BAR[1])), SWITCHER_DIALOG)
    if not switcher:
        raise Failure("admin's monitor 1 and \"Done\" opened no switcher programming")
    desk.shot("refused-admin-switcher.png")
    close(desk, program, switcher[0])
    log("admin: the monitor tool bar's \"Done\" opens the switcher programming")

    # In programming mode "Clear Setup" asks before it resets the dome.
    programming_mode_on(desk, pid, FIRST_FLOOR_LINK)
    caution = clear_setup(desk, pid, program, frame, PROGRAMMING_MAP_TOP, CAUTION_BOX)
    if [w["name"] for w in caution] != [CAUTION_BOX]:
        raise Failure(f"admin's \"Clear Setup\" in programming mode opened {caution}, not the "
                      "question before the factory reset")
    desk.shot("refused-admin-clear-setup.png")
    close(desk, program, caution[0])
    log("admin: \"Clear Setup\" in programming mode asks before the factory reset")

    # The bar stays up (under the site-type tool bar) as admin closes the station.
    programming = crop(desk, desk.shot("refused-programming.png"), MONITOR_BAR,
                       "refused-programming-area.png")
    show_monitor_bar(desk, pid, frame, programming)
    menu_from_keyboard(desk, pid, frame, ["Return"], "the \"Log\" menu")
    desk.run("xdotool", "key", "Return")
    type_login(desk, poll("login box", lambda: login_box(desk, program), 20), OPERATOR)
    logged_in(desk, program, site, "oper")
    def differing_from_overview():
        area = crop(desk, desk.shot("refused-oper.png"), MONITOR_BAR, "refused-oper-area.png")
        return differing_pixels(desk, overview, area)
    differing = settled_value(differing_from_overview, lambda found: 0 <= found <= BAR_SLACK,
                              EVENT_S)
    if differing < 0 or differing > BAR_SLACK:
        raise Failure(f"the monitor tool bar stayed for oper: {differing} pixels of its place "
                      "differ from the map")
    for top in (MONITOR_BAR[1], MONITOR_BAR[1] + 48):
        for point in (MONITOR_1, DONE):
            opened = opens(desk, program, click(desk, *at(point, top)))
            if opened:
                desk.shot("refused-oper-opened.png")
                raise Failure(f"oper's click where the monitor tool bar stood opened "
                              f"{[w['name'] for w in opened]}")
    log("oper: the monitor tool bar is gone, its \"Done\" opens nothing")

    def sent(prefix):
        return len([c for c in recorded(record) if c.startswith(prefix)])
    resets, calls = sent(FACTORY_RESET), sent(ARCHIVE + "#")
    go_to_map(desk, FIRST_FLOOR_LINK, "first floor")
    opened = clear_setup(desk, pid, program, frame, MAP_TOP)
    if opened:
        desk.shot("refused-oper-opened.png")
        raise Failure(f"oper's \"Clear Setup\" opened {[w['name'] for w in opened]}")
    if sent(ARCHIVE + "#") == calls:
        raise Failure("oper's click on the Archive PTZ did not call it: the check reached no "
                      "dome")
    if sent(FACTORY_RESET) != resets:
        raise Failure("oper's \"Clear Setup\" reset the dome")
    log("oper: \"Clear Setup\" opens nothing and resets no dome")
    unit.stdin.write(b"close\n")
    unit.stdin.close()


def main():
    return run_timed(console_arguments(__doc__), "desktop-operator-refused-", operator_refused,
                     "refused-")


if __name__ == "__main__":
    sys.exit(main())
