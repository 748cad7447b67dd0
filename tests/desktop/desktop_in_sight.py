#!/usr/bin/env python3
"""What an operator must see is not hidden, seen from outside the process.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit and Mor3a_DX
(as the smoke check starts them), logged in as oper:

  - with the lobby camera's live video up (a click on its icon calls it to the console's
    video window, at the place the ground floor keeps for it), trouble reported on alarm 2
    ("@S002", the server room) leaves its icon in sight: no window of the console covers
    it, and the screenshot shows it drawn there;
  - the dialogs it then opens (the Pending button's active-alarm list, the alarm's pop-up) end
    at their last row: the window manager puts no strip (a resize handle) below them.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import (LOBBY_CAMERA_ICON, OPERATOR, PENDING, SERVER_ROOM_ALARM,  # noqa: E402
                           SERVER_ROOM_ICON, Failure, close_by_window_manager, console_arguments,
                           dialog, go_to_map, log, logged_in, poll, run_on_desktop, start_console,
                           type_login)
from desktop_looks import crop  # noqa: E402

ICON = 24
# The overview's link to the ground floor, at (296, 150) of the map.
GROUND_FLOOR_LINK = (296 + 12, 150 + 12 + 59)
# The window manager's border: a frame edge, not a strip.
BORDER_MAX = 2
SETTLE_S = 3


def frame_extents(desk, window):
    """(left, right, top, bottom) of the window manager's frame around a window."""
    out = desk.run("xprop", "-id", window["id"], "_NET_FRAME_EXTENTS").stdout
    numbers = [int(n) for n in re.findall(r"\d+", out.split("=", 1)[-1])]
    if len(numbers) != 4:
        raise Failure(f"no frame extents for \"{window['name']}\": {out.strip()}")
    return tuple(numbers)


def expect_no_strip(desk, window, what):
    left, right, top, bottom = frame_extents(desk, window)
    if bottom > max(left, BORDER_MAX):
        desk.shot(f"strip-{what}.png")
        raise Failure(f"{what}: the frame is {bottom} pixels below its last row (sides {left})")
    log(f"{what}: no strip below its last row (frame {left}, {right}, {top}, {bottom})")


def blinks_in_sight(desk, rect, timeout_s):
    """Screenshots until two show `rect` differently: the icon blinks where it can be seen.
    A window over it would show the same there each time."""
    first = crop(desk, desk.shot("blinking.png"), rect)
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        time.sleep(0.2)
        if crop(desk, desk.shot("blinking-later.png"), rect) != first:
            return True
    return False


def icon_colours(desk, shot, rect):
    x, y, w, h = rect
    out = desk.run("convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-format", "%k",
                   "info:").stdout
    return int(out.strip() or 0)


def in_sight(args, desk):
    console, program, site, unit, box = start_console(args, desk)
    type_login(desk, box, OPERATOR)
    frame, _ = logged_in(desk, program)
    icon = (SERVER_ROOM_ICON[0] - ICON // 2, SERVER_ROOM_ICON[1] - ICON // 2, ICON, ICON)

    go_to_map(desk, GROUND_FLOOR_LINK, "ground floor")
    desk.run("xdotool", "mousemove", str(LOBBY_CAMERA_ICON[0]), str(LOBBY_CAMERA_ICON[1]),
             "click", "1")
    time.sleep(SETTLE_S)
    desk.shot("live-video.png")
    unit.stdin.write(f"frame @S{SERVER_ROOM_ALARM:03d}\n".encode())
    unit.stdin.flush()
    if not blinks_in_sight(desk, icon, 20):
        desk.shot("trouble-unseen.png")
        raise Failure(f"alarm {SERVER_ROOM_ALARM}'s icon at {icon[:2]} does not blink in sight")
    shot = desk.shot("trouble-in-sight.png")
    if icon_colours(desk, shot, icon) < 3:
        raise Failure(f"nothing drawn where alarm {SERVER_ROOM_ALARM}'s icon stands")
    log(f"alarm {SERVER_ROOM_ALARM}'s icon blinks in sight under the live video's place")

    desk.run("xdotool", "mousemove", str(PENDING[0]), str(PENDING[1]), "click", "1")
    listed = dialog(desk, program, "Active Al")
    desk.shot("pending-list.png")
    expect_no_strip(desk, listed, "the active-alarm list")
    desk.run("xdotool", "windowactivate", "--sync", listed["id"])
    desk.run("xdotool", "key", "Escape")
    poll("the active-alarm list closed",
         lambda: not [w for w in desk.windows(program) if w["id"] == listed["id"]], 15)

    desk.run("xdotool", "mousemove", str(SERVER_ROOM_ICON[0]), str(SERVER_ROOM_ICON[1]),
             "click", "1")
    popup = dialog(desk, program, "*ALARM*")
    desk.shot("alarm-popup.png")
    expect_no_strip(desk, popup, "the alarm pop-up")
    desk.run("xdotool", "windowactivate", "--sync", popup["id"])
    desk.run("xdotool", "key", "Return")
    poll("the alarm pop-up closed",
         lambda: not [w for w in desk.windows(program) if w["id"] == popup["id"]], 15)

    close_by_window_manager(desk, frame, console, "the console")
    unit.stdin.write(b"close\n")
    unit.stdin.close()
    unit.wait(timeout=10)


def main():
    return run_on_desktop(console_arguments(__doc__), "desktop-in-sight-", in_sight)


if __name__ == "__main__":
    sys.exit(main())
