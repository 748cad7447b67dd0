#!/usr/bin/env python3
"""The console's recorder window stays in front of the console, seen from outside the process.

On Xvfb (800 x 600) with openbox, in a network namespace of its own where it can (as the
recorder check runs): the sample site, the simulated interface unit, the simulated recorder
serving the 16-camera sample recording live on the sample recorder's address, and Mor3a_DX.
Logged in as admin, on the ground floor, a click on the recorder icon opens its window, which
shows pictures. Then:

  - the window is owned by the console's main frame: the window manager is told it is
    transient for the main frame's window (WM_TRANSIENT_FOR), not for a hidden window;
  - a click on the map, beside the window, leaves the window in front: its transport buttons
    and camera list are the same on the screen before and after the click (a screenshot
    compare of that area), and its picture area still shows pictures.

Exits with 77 (CTest's skip) when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_recorder import (GROUND_FLOOR_LINK, PICTURE_AREA, RECORDER_ICON,  # noqa: E402
                              RECORDER_WINDOW, on_screen, part_colours, pictures_shown,
                              recorder_arguments, registry_lines, rerun_in_own_network,
                              start_live_recorder)
from desktop_smoke import (ADMIN, Failure, go_to_map, log, logged_in, poll, run_timed,  # noqa: E402
                           start_console, type_login)

# An empty place of the ground floor's map, left of where the recorder window stands.
EMPTY_MAP = (20, 400)
SETTLE_S = 1.5
# Pixels of the compared area that may differ (the control's picture may grow into its edge).
DIFFERENT_PIXELS = 50


def transient_for(desk, wid):
    out = desk.run("xprop", "-id", wid, "WM_TRANSIENT_FOR").stdout
    match = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(match.group(1), 16) if match else None


def crop(desk, shot, area, name):
    """The area (x, y, w, h) of a screenshot as a picture of its own."""
    x, y, w, h = area
    path = os.path.join(desk.out, name)
    desk.run("convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", path, check=True)
    return path


def differing_pixels(desk, first, second):
    # compare writes its count to stderr and exits 1 when the pictures differ.
    out = desk.run("compare", "-metric", "AE", first, second, "null:")
    return int(float((out.stderr.strip().split() or ["-1"])[0]))


def recorder_in_front(args, desk):
    recorder, _, _ = start_live_recorder(args, desk, "127.0.0.1:1024")
    console, program, _, _, box = start_console(args, desk, registry_lines())
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program)
    go_to_map(desk, on_screen(GROUND_FLOOR_LINK), "ground floor")
    desk.run("xdotool", "mousemove", *on_screen(RECORDER_ICON), "click", "1")
    window = poll(f"\"{RECORDER_WINDOW}\" window",
                  lambda: ([w for w in desk.windows(program) if w["name"] == RECORDER_WINDOW]
                           or [None])[0], 60)
    try:
        poll("pictures in the recorder window",
             lambda: pictures_shown(desk, window, desk.shot("in-front-before.png")), 60,
             step_s=1)
    except Failure as failure:
        shot = os.path.join(args.out, "in-front-before.png")
        raise Failure(f"{failure}; colours by part: {part_colours(desk, window, shot)}")
    window = desk.info(window["id"])

    # The window manager keeps an owned window above its owner: the recorder window names the
    # main frame's window as its owner.
    owner = transient_for(desk, window["id"])
    if owner != int(frame["id"]):
        raise Failure(f"the recorder window is transient for {owner and hex(owner)}, not for the "
                      f"main frame {hex(int(frame['id']))}")
    log(f"the recorder window is owned by the main frame ({hex(owner)})")

    # Its buttons and camera list, below the picture, do not move.
    left, top, width, height = PICTURE_AREA
    below = (window["x"], window["y"] + top + height + 6, window["w"],
             window["h"] - (top + height + 6))
    time.sleep(SETTLE_S)
    before = crop(desk, desk.shot("in-front-before.png"), below, "in-front-before-buttons.png")
    click = (EMPTY_MAP[0], EMPTY_MAP[1] + 59)
    if window["x"] <= click[0] < window["x"] + window["w"]:
        raise Failure(f"the recorder window at {window['x']} covers the map's empty place")
    desk.run("xdotool", "mousemove", str(click[0]), str(click[1]), "click", "1")
    time.sleep(SETTLE_S)
    shot = desk.shot("in-front-after-map-click.png")
    after = crop(desk, shot, below, "in-front-after-buttons.png")
    differing = differing_pixels(desk, before, after)
    if differing < 0 or differing > DIFFERENT_PIXELS:
        raise Failure(f"after a click on the map the recorder window's buttons and list are "
                      f"gone from the screen: {differing} of {below[2] * below[3]} pixels differ")
    if not pictures_shown(desk, window, shot):
        raise Failure(f"after a click on the map the recorder window's pictures are gone: "
                      f"colours by part {part_colours(desk, window, shot)}")
    log(f"after a click on the map the recorder window stays in front ({differing} pixels of "
        f"its buttons and list differ)")
    recorder.stdin.write(b"quit\n")
    recorder.stdin.close()


def main():
    args = recorder_arguments(__doc__)
    code = rerun_in_own_network(__file__, args)
    if code is not None:
        return code
    return run_timed(args, "desktop-in-front-", recorder_in_front, "in-front-")


if __name__ == "__main__":
    sys.exit(main())
