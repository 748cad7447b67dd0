#!/usr/bin/env python3
"""The dome preset panel's Exit gives the console back, seen from outside the process.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit (recording
every command it gets) and Mor3a_DX, as the smoke check starts them. Logged in as admin, on
the first floor, in programming mode:

  - a double click on the upper corridor dome opens the "Dbl" menu under it, its "Properties"
    the HelixDome Setup dialog, whose "Presets" calls the dome up: its video covers the map
    and the preset panel stands at the right, without a title bar (whose close box would hide
    it behind Exit's back); the Logout button opens no menu and the dialog bar's Focus sends
    the dome nothing;
  - the panel's Exit: the panel and the video are gone and the map is back as it was (a
    screenshot compare of the map), the Logout button opens its "Log" menu again, the dialog
    bar's Focus reaches the dome, and the Video menu's Full Screen (from the keyboard) covers
    the map with the dome's video again.

The double click is on a dome the video window does not cover once the first click has called
the dome up: on the ground floor the second click could land on the video window instead.
The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_loggedout import recorded  # noqa: E402
from desktop_recorder_in_front import crop, differing_pixels  # noqa: E402
from desktop_smoke import (ADMIN, EVENT_S, LOGIN, PROGRAM, Failure, close_menus,  # noqa: E402
                           console_arguments, dialog, go_to_map, log, logged_in, poll, run_timed,
                           settled_value, start_console, type_login)

# The overview's link to the first floor, as a screen point (the map view's origin is at
# (0, 59) on the screen; icons are 24 pixels).
FIRST_FLOOR_LINK = (330 + 12, 150 + 12 + 59)
# In programming mode the site-type tool bar stands above the map: the map starts at y 127.
PROGRAMMING_MAP_TOP = 127
# The upper corridor dome (a HelixDome) of the first floor, in programming mode.
UPPER_CORRIDOR = "005"
UPPER_CORRIDOR_DOME = (296 + 12, 300 + 12 + PROGRAMMING_MAP_TOP)
# "Properties" in the "Dbl" menu, from the menu's corner (third item; the first is greyed).
PROPERTIES_ITEM = (58, 54)
# "Presets" in the HelixDome Setup dialog, from its client area's corner.
PRESETS_BUTTON = (198, 330)
# The panel's Exit, from its client area's corner.
EXIT_BUTTON = (57, 233)
# The dialog bar's Focus button, below where the panel stands.
DIALOG_BAR_FOCUS = (750, 371)
# The map with the panel's column and the status bar left out.
MAP_AREA = (0, PROGRAMMING_MAP_TOP, 620, 600 - 22 - PROGRAMMING_MAP_TOP)
# Pixels of the map that may differ after Exit: the dome's icon may be drawn selected.
MAP_SLACK = 1200
QUIET_S = 1.5


def menu_opens(desk, pid, point):
    """Whether a click at `point` pops a menu up within QUIET_S (closed again)."""
    desk.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1")
    deadline = time.monotonic() + QUIET_S
    while time.monotonic() < deadline:
        if desk.popups(pid):
            close_menus(desk, pid)
            return True
        time.sleep(0.1)
    return False


def focus_requests(record):
    return [c for c in recorded(record) if c.startswith(UPPER_CORRIDOR + "*")]


def press_focus(desk, record, expected=0):
    """The dialog bar's Focus: the number of focus requests the dome got for it, after QUIET_S
    when none is expected, or once the `expected` ones have come (or EVENT_S has passed)."""
    before = len(focus_requests(record))
    desk.run("xdotool", "mousemove", *map(str, DIALOG_BAR_FOCUS), "click", "1")
    if expected:
        settled_value(lambda: len(focus_requests(record)) - before,
                      lambda found: found >= expected, EVENT_S, step_s=0.1)
    time.sleep(QUIET_S)
    return len(focus_requests(record)) - before


def programming_mode_on(desk, pid, map_link):
    """Goes to the map that `map_link` (a screen point) leads to and turns programming mode on
    with the Program button, whose menu is closed again."""
    go_to_map(desk, map_link, "map of the link")
    # The site-type tool bar comes between the top bar and the map, which moves down.
    band = (0, 80, 620, PROGRAMMING_MAP_TOP - 80)
    before = desk.pixels(desk.shot("programming-before.png"), band)
    desk.run("xdotool", "mousemove", *map(str, PROGRAM), "click", "1")
    poll("the \"Pr. Chcs\" menu of Program", lambda: desk.popups(pid), EVENT_S)
    close_menus(desk, pid)
    poll("the site-type tool bar of programming mode",
         lambda: desk.pixels(desk.shot("programming.png"), band) != before, EVENT_S, step_s=0.3)


def open_panel(desk, pid, program):
    desk.run("xdotool", "mousemove", *map(str, UPPER_CORRIDOR_DOME), "click", "--repeat", "2",
             "--delay", "80", "1")
    try:
        menu = poll("\"Dbl\" menu under the dome", lambda: (desk.popups(pid) or [None])[0], 15)
    except Failure:
        desk.shot("panel-no-dbl-menu.png")
        raise
    desk.shot("panel-dbl-menu.png")
    desk.run("xdotool", "mousemove", str(menu["x"] + PROPERTIES_ITEM[0]),
             str(menu["y"] + PROPERTIES_ITEM[1]), "click", "1")
    setup = dialog(desk, program, "HelixDome Setup")
    desk.shot("panel-dome-setup.png")
    desk.run("xdotool", "mousemove", str(setup["x"] + PRESETS_BUTTON[0]),
             str(setup["y"] + PRESETS_BUTTON[1]), "click", "1")
    panel = poll("preset panel",
                 lambda: ([w for w in desk.windows(program) if w["w"] < 200 and w["x"] > 600]
                          or [None])[0], 20)
    log(f"the dome's Presets opened the preset panel at ({panel['x']}, {panel['y']})")
    # No title bar: a close box of the window manager would hide the panel behind Exit's back.
    extents = desk.run("xprop", "-id", panel["id"], "_NET_FRAME_EXTENTS").stdout
    bands = [int(n) for n in re.findall(r"\d+", extents.split("=")[-1])]
    if len(bands) != 4 or bands[2] > bands[0]:
        raise Failure(f"the preset panel has a title bar: frame extents {extents.strip()}")
    log(f"the preset panel has no title bar (frame extents left, right, top, bottom: {bands})")
    return panel


def covering(desk, before, name):
    """How many pixels of the map (as `before` shows it) the dome's video covers, once it
    covers at least half of it or, failing that, after EVENT_S."""
    def covered():
        shot = desk.shot(f"{name}.png")
        return differing_pixels(desk, before, crop(desk, shot, MAP_AREA, f"{name}-map.png"))
    return settled_value(covered, lambda found: found >= MAP_AREA[2] * MAP_AREA[3] // 2,
                         EVENT_S)


def preset_panel_exit(args, desk):
    record = os.path.join(desk.work, "unit-record.txt")
    console, program, _, unit, box = start_console(args, desk, unit_args=("--record", record))
    pid = console.pid
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program)
    programming_mode_on(desk, pid, FIRST_FLOOR_LINK)
    before = crop(desk, desk.shot("panel-before.png"), MAP_AREA, "panel-before-map.png")

    panel = open_panel(desk, pid, program)
    covered = covering(desk, before, "panel-shown")
    if covered < MAP_AREA[2] * MAP_AREA[3] // 2:
        raise Failure(f"with the panel the dome's video covers only {covered} pixels of the map")
    if menu_opens(desk, pid, LOGIN):
        raise Failure("the Logout button opened its menu while the preset panel stands")
    if press_focus(desk, record):
        raise Failure("the dialog bar's Focus reached the dome while the preset panel stands")
    log("with the panel the video covers the map, Logout and the dialog bar do nothing")

    desk.run("xdotool", "mousemove", str(panel["x"] + EXIT_BUTTON[0]),
             str(panel["y"] + EXIT_BUTTON[1]), "click", "1")
    poll("the preset panel gone",
         lambda: panel["id"] not in {w["id"] for w in desk.windows(program)}, EVENT_S)

    def differing_from_before():
        shot = desk.shot("panel-after-exit.png")
        return differing_pixels(desk, before,
                                crop(desk, shot, MAP_AREA, "panel-after-exit-map.png"))
    differing = settled_value(differing_from_before, lambda found: 0 <= found <= MAP_SLACK,
                              EVENT_S)
    if differing < 0 or differing > MAP_SLACK:
        raise Failure(f"after Exit the map is not back: {differing} of "
                      f"{MAP_AREA[2] * MAP_AREA[3]} pixels differ from before")
    if not menu_opens(desk, pid, LOGIN):
        desk.shot("panel-after-exit-no-log-menu.png")
        raise Failure("after Exit the Logout button opens no menu")
    if press_focus(desk, record, expected=1) != 1:
        raise Failure("after Exit the dialog bar's Focus does not reach the dome")
    log(f"after Exit the map is back ({differing} pixels differ), Logout opens its menu, the "
        "dialog bar's Focus reaches the dome")

    # Full Screen, the Video menu's first item.
    desk.run("xdotool", "windowactivate", "--sync", frame["id"])
    desk.run("xdotool", "key", "alt")
    desk.run("xdotool", "key", "Right", "Return")
    poll("the Video menu", lambda: desk.popups(pid), EVENT_S)
    desk.run("xdotool", "key", "Return")
    covered = covering(desk, before, "panel-full")
    if covered < MAP_AREA[2] * MAP_AREA[3] // 2:
        raise Failure(f"after Exit Full Screen covers only {covered} pixels of the map")
    log("after Exit Full Screen shows the dome's video over the map")
    unit.stdin.write(b"close\n")
    unit.stdin.close()


def main():
    return run_timed(console_arguments(__doc__), "desktop-preset-panel-", preset_panel_exit,
                     "panel-")


if __name__ == "__main__":
    sys.exit(main())
