#!/usr/bin/env python3
"""A still whose file is gone, viewed from the Events list, seen from outside the process.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit and Mor3a_DX
(as the smoke check starts them), admin logged in:

  - with the lobby camera's live video up, a press of Capture keeps a still ("Video Capture"
    in admin's activity log); its file is then removed;
  - Events, the capture's line (the last one) and View: the box "No Such File. Press Close
    Cap. Button" comes up once, and no other box after it is answered with Return;
  - the console lives on: "Close Cap." (the Help button) gives the map back, the Log menu logs
    admin out ("Log Out" in his activity log), and the window manager's close ends it with 0.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import (ADMIN, EVENT_S, EVENTS, Failure, activity_lines,  # noqa: E402
                           close_by_window_manager, console_arguments, dialog, log, log_out,
                           logged_in, poll, run_timed, start_console, type_login)
from desktop_topbar import CAPTURE, lobby_live_video  # noqa: E402

HELP = (588, 37)
# A box of the console carries the program's name as its title.
BOX_TITLE = "Mor3"
# How long no second box may come after the first, and after it was answered.
BOX_QUIET_S = 6


def stills(site):
    """The files below the site's capture folder."""
    found = []
    for folder, _, names in os.walk(os.path.join(site, "capture")):
        found += [os.path.join(folder, name) for name in names]
    return found


def capture_a_still(desk, site):
    """The lobby camera's live video up, Capture keeps a still: its file's path."""
    lobby_live_video(desk)
    desk.run("xdotool", "mousemove", str(CAPTURE[0]), str(CAPTURE[1]), "click", "1")
    poll("\"Video Capture\" in admin's activity log",
         lambda: any(line.startswith("Video Capture") for line in activity_lines(site, "admin")),
         EVENT_S)
    kept = stills(site)
    if len(kept) != 1:
        raise Failure(f"one still expected below the capture folder, found {kept}")
    log(f"a still kept: {os.path.relpath(kept[0], site)}")
    return kept[0]


def boxes(desk, program):
    return [w for w in desk.windows(program) if w["name"] == BOX_TITLE]


def no_new_box(desk, program, seen, what):
    """For BOX_QUIET_S no box but those in `seen` shows."""
    deadline = time.monotonic() + BOX_QUIET_S
    while time.monotonic() < deadline:
        new = [w for w in boxes(desk, program) if w["id"] not in seen]
        if new:
            desk.shot("second-box.png")
            raise Failure(f"another box came up {what}: {new}")
        time.sleep(0.3)


def view_the_capture(desk, program):
    """Events, the last line (the capture's) and View."""
    desk.run("xdotool", "mousemove", str(EVENTS[0]), str(EVENTS[1]), "click", "1")
    events = dialog(desk, program, "Events")
    desk.run("xdotool", "windowactivate", "--sync", events["id"])
    # The dialog opens on its Exit button; the list is the next stop.
    desk.run("xdotool", "key", "Tab", "End")
    time.sleep(0.5)
    desk.shot("events.png")
    desk.run("xdotool", "key", "alt+v")
    try:
        poll("the events dialog closed by View",
             lambda: events["id"] not in {w["id"] for w in desk.windows(program)}, EVENT_S)
    except Failure:
        desk.shot("events-not-closed.png")
        raise
    log("View pressed on the capture's line")


def missing_still(args, desk):
    console, program, site, unit, box = start_console(args, desk)
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program, site, "admin")
    still = capture_a_still(desk, site)
    os.remove(still)
    view_the_capture(desk, program)

    shown = poll("the \"No Such File\" box", lambda: (boxes(desk, program) or [None])[0],
                 EVENT_S)
    desk.shot("no-such-file.png")
    no_new_box(desk, program, {shown["id"]}, "beside the first")
    log("the box came up once")
    desk.run("xdotool", "windowactivate", "--sync", shown["id"])
    desk.run("xdotool", "key", "Return")
    poll("the box answered", lambda: not boxes(desk, program), EVENT_S)
    no_new_box(desk, program, set(), "after the first was answered")
    if console.poll() is not None:
        raise Failure(f"the console ended with {console.returncode} after the box")
    desk.shot("after-the-box.png")
    log("answered; no other box, the console runs")

    desk.run("xdotool", "mousemove", str(HELP[0]), str(HELP[1]), "click", "1")
    time.sleep(1)
    desk.shot("closed-capture.png")
    log_out(desk, console.pid, program, site, "admin")
    close_by_window_manager(desk, frame, console, "the console", "not-closed.png")
    log("closed by the window manager: exit 0")
    unit.stdin.write(b"close\n")
    unit.stdin.close()
    unit.wait(timeout=10)


def main():
    return run_timed(console_arguments(__doc__), "desktop-missing-still-", missing_still)


if __name__ == "__main__":
    sys.exit(main())
