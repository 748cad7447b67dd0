#!/usr/bin/env python3
"""The top bar stays, failed logins stay on the record, seen from outside the process.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit and Mor3a_DX
(as the smoke check starts them), with the long log off:

  - three wrong passwords at the start-up login box, then admin's login: the three failures
    are in admin's new activity log, before his "Log In", and the log file has none of them;
  - after a logout, a click on a greyed button of the top bar and then Escape and Return, and
    a click on the bar's background and then Escape and Return, leave the bar up; its Login
    button then logs oper in;
  - with the lobby camera's live video up, a press of Capture keeps one still and leaves the
    keys with the main frame: Return, Space and the keypad's Enter then press no button of
    the bar (no second "Video Capture" in oper's activity log, where a later press of Capture
    puts the next one);
  - the Monitor button shows the sample's monitor screen, whose picture is "Default": its
    monitors stand on white.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import (ADMIN, EVENT_S, LOBBY_CAMERA_ICON, LOGIN, MAPS, OPERATOR,  # noqa: E402
                           Failure, activity_lines, console_arguments, log, log_out, logged_in,
                           login_box, poll, run_timed, start_console, type_login)
from desktop_looks import crop  # noqa: E402

KEY = "Morvest - 32-bit Korvane\\\\Mor3"
LONG_LOG_OFF = f"{KEY}\tdatafile\tfullogfile\tstr\tNo"
WRONG = [("oper", "guess1"), ("admin", "guess2"), ("oper", "guess3")]
# The third failure in a row holds the next entry back for a second.
BRAKE_S = 2.5
MONITOR = (180, 37)
# A part of the monitor screen below its monitors (at y 40 of the view, 24 pixels high; the
# view's origin is at (0, 59) on the screen).
MONITOR_SCREEN_EMPTY = (200, 200, 400, 250)
# The bar's own background, below its panel of buttons.
BAR_BACKGROUND = (600, 74)
BAR_HEIGHT = 79
# The overview's link to the ground floor, at (296, 150) of the map.
GROUND_FLOOR_LINK = (296 + 12, 150 + 12 + 59)
CAPTURE = (316, 37)
# The middle of the Capture button's label: drawn in black while the button is enabled.
CAPTURE_LABEL = (296, 31, 40, 12)


def bar_shown(desk, program):
    return [w for w in desk.windows(program) if w["h"] == BAR_HEIGHT and w["y"] == 0]


def failures_recorded(desk, program, site):
    box = poll("login box", lambda: login_box(desk, program), EVENT_S)
    for login in WRONG:
        type_login(desk, box, login)
        time.sleep(0.3)
    time.sleep(BRAKE_S)
    type_login(desk, box, ADMIN)
    logged_in(desk, program)
    lines = poll("\"Log In\" in admin's activity log",
                 lambda: (lambda got: got if "Log In\tadmin" in got else None)(
                     activity_lines(site, "admin")), EVENT_S)
    failed = [f"Login Failed\tWrong Password\t{user}" for user, _ in WRONG]
    before_login = lines[:lines.index("Log In\tadmin")]
    if [line for line in before_login if line.startswith("Login Failed")] != failed:
        raise Failure(f"admin's activity log does not start with the three failures: {lines}")
    with open(os.path.join(site, "logfile.txt"), encoding="latin-1") as f:
        if any("Login Failed" in line for line in f):
            raise Failure("the log file has the failures although the long log is off")
    for user in ("admin", "oper"):
        if any("guess" in line for line in activity_lines(site, user)):
            raise Failure("a password tried is in an activity log")
    log("three failed logins at the start-up box are in admin's activity log")


def still_count(site):
    return sum(1 for line in activity_lines(site, "oper") if line.startswith("Video Capture"))


def capture_enabled(desk):
    pixels = crop(desk, desk.shot("capture-button.png"), CAPTURE_LABEL)
    return any(max(pixels[i:i + 3]) < 64 for i in range(0, len(pixels), 3))


def press_capture(desk, site, stills):
    desk.run("xdotool", "mousemove", str(CAPTURE[0]), str(CAPTURE[1]), "click", "1")
    poll(f"still {stills} of the lobby camera in oper's activity log",
         lambda: still_count(site) >= stills, EVENT_S)


def lobby_live_video(desk):
    """The ground floor, and the lobby camera's live video up: Capture works."""
    desk.run("xdotool", "mousemove", str(GROUND_FLOOR_LINK[0]), str(GROUND_FLOOR_LINK[1]),
             "click", "1")
    # A click while the map is still being changed is lost: given again until the camera's
    # live video lets Capture work.
    deadline = time.monotonic() + EVENT_S
    while not capture_enabled(desk):
        if time.monotonic() > deadline:
            raise Failure("Capture not enabled after a click on the lobby camera")
        desk.run("xdotool", "mousemove", str(LOBBY_CAMERA_ICON[0]), str(LOBBY_CAMERA_ICON[1]),
                 "click", "1")
        time.sleep(0.5)


def keys_stay_with_the_frame(desk, program, site):
    lobby_live_video(desk)
    press_capture(desk, site, 1)
    active = desk.run("xdotool", "getactivewindow").stdout.strip()
    if active in {w["id"] for w in bar_shown(desk, program)}:
        raise Failure("the top bar took the keyboard with the press of Capture")
    desk.run("xdotool", "key", "Return", "space", "KP_Enter")
    # Stills are kept in the order asked for: once the next press's is in the log, one that a
    # key asked for would be there before it.
    press_capture(desk, site, 2)
    desk.shot("after-capture-keys.png")
    if still_count(site) != 2:
        raise Failure(f"{still_count(site)} stills in oper's activity log, not 2: a key after "
                      "the press of Capture pressed it again")
    log("after a press of Capture, Return, Space and Enter press no button of the bar")


def monitor_screen_white(desk):
    desk.run("xdotool", "mousemove", str(MONITOR[0]), str(MONITOR[1]), "click", "1")
    time.sleep(1)
    deadline = time.monotonic() + EVENT_S
    while True:
        shot = desk.shot("monitor-screen.png")
        pixels = crop(desk, shot, MONITOR_SCREEN_EMPTY)
        if pixels and all(byte == 0xFF for byte in pixels):
            break
        if time.monotonic() > deadline:
            raise Failure("the monitor screen (\"Default\") is not white below its monitors")
        time.sleep(0.5)
    log("the monitor screen shows its monitors on white")


def bar_stays(desk, pid, program, site):
    log_out(desk, pid, program, site, "admin")
    for what, point in (("a greyed button", MAPS), ("the background", BAR_BACKGROUND)):
        for key in ("Escape", "Return"):
            desk.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1")
            desk.run("xdotool", "key", key)
            time.sleep(1)
            if not bar_shown(desk, program):
                desk.shot("bar-gone.png")
                raise Failure(f"{key} after a click on {what} took the top bar away")
    desk.shot("bar-after-keys.png")
    log("Escape and Return on the top bar leave it up")
    desk.run("xdotool", "mousemove", str(LOGIN[0]), str(LOGIN[1]), "click", "1")
    type_login(desk, poll("login box", lambda: login_box(desk, program), EVENT_S), OPERATOR)
    logged_in(desk, program, site, "oper")
    log("the bar's Login button logs oper in")


def topbar(args, desk):
    console, program, site, unit, _ = start_console(args, desk, registry_lines=(LONG_LOG_OFF,))
    failures_recorded(desk, program, site)
    bar_stays(desk, console.pid, program, site)
    keys_stay_with_the_frame(desk, program, site)
    monitor_screen_white(desk)
    unit.stdin.write(b"close\n")
    unit.stdin.close()


def main():
    return run_timed(console_arguments(__doc__), "desktop-topbar-", topbar)


if __name__ == "__main__":
    sys.exit(main())
