#!/usr/bin/env python3
"""How the console's windows stand and move on a real X display, seen from outside the process.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit and Mor3a_DX
(as the smoke check starts them), logged in as admin, in programming mode:

  - the site-type tool bar stands below the top bar: a click on its type list drops the list;
  - an icon dragged from the site-type tool bar's first button onto the map is placed as a click
    on the button and a click on the map place it: the placed site's setup dialog opens;
  - the status bar's clock goes on changing while that dialog is open;
  - an icon dragged onto the bottom strip of the map is refused with a message box, which
    stands centred over the main window (within a few pixels).

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import (ADMIN, Failure, close_by_window_manager, console_arguments,  # noqa: E402
                           log, logged_in, poll, run_on_desktop, start_console, type_login)

# The Program button of the top bar. The site-type tool bar stands below the top bar, whose
# bottom edge is 39 pixels below the main frame's top.
PROGRAM_BUTTON = (452, 37)
BELOW_TOP_BAR = 39
CENTRE_TOLERANCE = 4
CLOCK_WATCH_S = 10


def start_as_admin(args, desk):
    """The smoke check's start, logged in as admin. Returns (console, program, frame window,
    top bar window)."""
    console, program, _, _, box = start_console(args, desk)
    type_login(desk, box, ADMIN)
    frame, bar = logged_in(desk, program)
    return console, program, frame, bar


def crop(desk, shot, box):
    """The pixels of a rectangle (x, y, w, h) of a screenshot, as bytes to compare."""
    x, y, w, h = box
    return subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "rgb:-"],
                          capture_output=True, timeout=30, check=True).stdout


def drag(desk, start, end):
    desk.run("xdotool", "mousemove", str(start[0]), str(start[1]))
    desk.run("xdotool", "mousedown", "1")
    # Through a few points, as a hand moves.
    for step in range(1, 6):
        x = start[0] + (end[0] - start[0]) * step // 5
        y = start[1] + (end[1] - start[1]) * step // 5
        desk.run("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.05)
    desk.run("xdotool", "mouseup", "1")


def looks(args, desk):
    console, program, frame, _ = start_as_admin(args, desk)
    others = {w["id"] for w in desk.windows(program)}
    desk.run("xdotool", "mousemove", *map(str, PROGRAM_BUTTON), "click", "1")
    # Programming mode is on; its menu drops down beside the button and is closed.
    poll("programming menu", lambda: desk.popups(console.pid), 15)
    desk.run("xdotool", "key", "Escape")
    poll("programming menu closed", lambda: not desk.popups(console.pid), 15)
    desk.shot("programming.png")

    # The type list (left 6, top 5 in the bar) is not hidden under the top bar: a click on it
    # drops its list.
    type_list = (frame["x"] + 50, frame["y"] + BELOW_TOP_BAR + 15)
    desk.run("xdotool", "mousemove", *map(str, type_list), "click", "1")
    try:
        dropped = poll("the type list dropped", lambda: desk.popups(console.pid), 15)[0]
    except Failure:
        desk.shot("type-list-hidden.png")
        raise
    desk.shot("type-list.png")
    if dropped["y"] < frame["y"] + BELOW_TOP_BAR:
        raise Failure(f"the type list drops at {dropped['y']}, under the top bar")
    log(f"the type list drops below the top bar, at ({dropped['x']}, {dropped['y']})")
    desk.run("xdotool", "key", "Escape")
    poll("type list closed", lambda: not desk.popups(console.pid), 15)

    # The tool bar's first button: below the top bar, right of the type list.
    first_button = (frame["x"] + 140, frame["y"] + BELOW_TOP_BAR + 25)
    on_map = (frame["x"] + 300, frame["y"] + 250)
    drag(desk, first_button, on_map)

    def new_window():
        found = [w for w in desk.windows(program) if w["id"] not in others]
        return found[0] if found else None
    try:
        dialog = poll("setup dialog of the dragged icon", new_window, 20)
    except Failure:
        desk.shot("drag-placed-nothing.png")
        raise
    log(f"the drag placed an icon: '{dialog['name']}' opened")

    # The clock (the status bar's last pane, at the frame's bottom right) while it is open.
    clock = (frame["x"] + frame["w"] - 170, frame["y"] + frame["h"] - 18, 165, 16)
    first = crop(desk, desk.shot("dialog-open.png"), clock)
    deadline = time.monotonic() + CLOCK_WATCH_S
    while crop(desk, desk.shot("dialog-open-later.png"), clock) == first:
        if time.monotonic() > deadline:
            raise Failure(f"the status bar's clock stood still for {CLOCK_WATCH_S} s behind "
                          "the dialog")
        time.sleep(0.5)
    log("the status bar's clock runs while the dialog is open")
    desk.run("xdotool", "windowactivate", "--sync", dialog["id"])
    desk.run("xdotool", "key", "Escape")
    poll("setup dialog closed", lambda: not new_window(), 20)

    # Let go on the bottom strip of the map: refused with a message box over the main window.
    drag(desk, first_button, (frame["x"] + 300, frame["y"] + frame["h"] - 40))
    try:
        box = poll("message box of the refused drop", new_window, 20)
    except Failure:
        desk.shot("no-message-box.png")
        raise
    desk.shot("message-box.png")
    box_centre = (box["x"] + box["w"] // 2, box["y"] + box["h"] // 2)
    frame_centre = (frame["x"] + frame["w"] // 2, frame["y"] + frame["h"] // 2)
    off = (box_centre[0] - frame_centre[0], box_centre[1] - frame_centre[1])
    if abs(off[0]) > CENTRE_TOLERANCE or abs(off[1]) > CENTRE_TOLERANCE:
        raise Failure(f"the message box's centre {box_centre} is {off} off the main window's "
                      f"{frame_centre}")
    log(f"the message box stands centred over the main window (off by {off})")
    desk.run("xdotool", "windowactivate", "--sync", box["id"])
    desk.run("xdotool", "key", "Return")
    poll("message box closed", lambda: not new_window(), 20)

    close_by_window_manager(desk, frame, console, "the console")


def main():
    return run_on_desktop(console_arguments(__doc__), "desktop-looks-", looks)


if __name__ == "__main__":
    sys.exit(main())
