#!/usr/bin/env python3
"""The console's recorder window when its recorder goes, seen from outside the process.

On Xvfb (800 x 600) with openbox, in a network namespace of its own where it can (as the
recorder check runs): the sample site, the simulated interface unit, the simulated recorder
serving the 16-camera sample recording live on the sample recorder's address, and Mor3a_DX.
Logged in as admin, on the ground floor, a click on the recorder icon opens its window, which
shows pictures. Then:

  - the recorder process is killed, as a power failure takes a recorder;
  - the console's log file gets "Vorn link lost: Main Vorn, IP Address 127.0.0.1, " and the
    control's text;
  - the window is still on the screen, and its picture area no longer shows sixteen pictures:
    a plain panel with text stands there, and the Play button is no longer shown pressed (its
    place on the screen changed from the playing window's);
  - closed by the window manager (no question: there is nothing to disconnect), the window
    goes; a new recorder on the same address and port, and a click on the recorder icon, open
    it again, connected (the new recorder logs the connection request) and showing pictures;
  - that recorder goes silent with its link open ("silent" on its standard input, as a cable
    pulled on the way): half a minute later the log gets a second lost link with "The unit has
    not answered for 30 seconds", and the window says so as before.

Screenshots of the window playing, gone, connected again and silent are kept for people to look
at.
Exits with 77 (CTest's skip) when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import collections
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_recorder import (CONNECTION_REQUEST, GROUND_FLOOR_LINK, PICTURE_AREA,  # noqa: E402
                              RECORDER_ICON, RECORDER_WINDOW, on_screen, part_colours,
                              pictures_shown, recorder_arguments, registry_lines, requests,
                              rerun_in_own_network, start_live_recorder)
from desktop_smoke import (ADMIN, EVENT_S, Failure, go_to_map, log, log_lines,  # noqa: E402
                           logged_in, poll, run_timed, start_console, type_login)

ADDRESS = "127.0.0.1:1024"
LOST_LINE = "Vorn link lost: Main Vorn, IP Address 127.0.0.1, "
SILENT_TEXT = "The unit has not answered for 30 seconds"
# A silent recorder is told gone half a minute after the first picture it left unanswered.
SILENCE_S = 120
# The Play button, the first of the rows under the sixteen pictures (PAL: 327 pixels high).
PLAY_BUTTON = (10, 10 + 327 + 6, 24, 24)
# The panel in the pictures' place: mostly one colour, with dark text on it.
PANEL_SHARE = 0.7
TEXT_PIXELS = 150
DARK = 100
SETTLE_S = 1.5


def find_window(desk, program, what):
    return poll(what, lambda: ([w for w in desk.windows(program) if w["name"] == RECORDER_WINDOW]
                               or [None])[0], 60)


def open_playing(desk, program, shot):
    """A click on the recorder icon: the window comes, and shows pictures."""
    desk.run("xdotool", "mousemove", *on_screen(RECORDER_ICON), "click", "1")
    window = find_window(desk, program, f"\"{RECORDER_WINDOW}\" window")
    try:
        poll("pictures in the recorder window",
             lambda: pictures_shown(desk, window, desk.shot(shot)), 60, step_s=1)
    except Failure as failure:
        raise Failure(f"{failure}; colours by part: "
                      f"{part_colours(desk, window, os.path.join(desk.out, shot))}")
    return desk.info(window["id"])


def in_window(window, box):
    x, y, w, h = box
    return (window["x"] + x, window["y"] + y, w, h)


def panel(desk, window, shot):
    """How the picture area reads: the share of its most common colour and its dark pixels."""
    raw = desk.pixels(shot, in_window(window, PICTURE_AREA))
    pixels = [raw[i:i + 3] for i in range(0, len(raw), 3)]
    common = collections.Counter(pixels).most_common(1)[0][1]
    dark = sum(1 for p in pixels if (p[0] * 299 + p[1] * 587 + p[2] * 114) // 1000 < DARK)
    return common / max(1, len(pixels)), dark


def expect_told(desk, site, window, play_before, shot_name, lost, bound_s):
    """The `lost`-th lost link in logfile.txt, and the window saying so: a panel with text in
    the pictures' place, the Play button changed. Returns the log line."""
    def lost_line():
        lines = [l for l in log_lines(site) if l.startswith(LOST_LINE)]
        return lines[lost - 1] if len(lines) >= lost else None
    try:
        line = poll(f"lost link {lost} in logfile.txt", lost_line, bound_s)
    except Failure as failure:
        desk.shot(shot_name.replace(".png", "-not-told.png"))
        raise Failure(f"{failure}; its last lines: {log_lines(site)[-5:]}")
    log(f"logfile.txt: {line}")

    def told():
        shot = desk.shot(shot_name)
        share, dark = panel(desk, window, shot)
        return (shot, share, dark) if share > PANEL_SHARE and dark > TEXT_PIXELS else None
    try:
        shot, share, dark = poll("a panel with text in the pictures' place", told, EVENT_S,
                                 step_s=0.5)
    except Failure as failure:
        shot = os.path.join(desk.out, shot_name)
        raise Failure(f"{failure}; the area's commonest colour covers "
                      f"{panel(desk, window, shot)[0]:.0%}, dark pixels "
                      f"{panel(desk, window, shot)[1]}")
    time.sleep(SETTLE_S)
    shot = desk.shot(shot_name)
    if pictures_shown(desk, window, shot):
        raise Failure(f"the window still shows pictures: {part_colours(desk, window, shot)}")
    if desk.pixels(shot, in_window(window, PLAY_BUTTON)) == play_before:
        raise Failure("the Play button looks as it did while the window played")
    if not desk.info(window["id"]):
        raise Failure("the recorder window is gone from the screen")
    log(f"the window says so: a panel ({share:.0%} one colour, {dark} dark pixels of text) in "
        f"the pictures' place, the Play button changed")
    return line


def recorder_gone(args, desk):
    recorder, unit_log, _ = start_live_recorder(args, desk, ADDRESS)
    console, program, site, _, box = start_console(args, desk, registry_lines())
    type_login(desk, box, ADMIN)
    logged_in(desk, program)
    go_to_map(desk, on_screen(GROUND_FLOOR_LINK), "ground floor")
    window = open_playing(desk, program, "gone-playing.png")
    time.sleep(SETTLE_S)
    playing = desk.shot("gone-playing.png")
    play_before = desk.pixels(playing, in_window(window, PLAY_BUTTON))
    log(f"the window plays; colours by part: {part_colours(desk, window, playing)}")

    recorder.kill()
    recorder.wait(timeout=30)
    log("the recorder killed")
    expect_told(desk, site, window, play_before, "gone-told.png", 1, EVENT_S)

    # Closed as a person closes it: no question, there is nothing to disconnect.
    desk.run("xdotool", "windowactivate", "--sync", window["id"], check=True)
    poll("the recorder window active",
         lambda: desk.run("xdotool", "getactivewindow").stdout.strip() == window["id"], EVENT_S)
    desk.run("xdotool", "key", "alt+F4", check=True)
    poll("the recorder window closed",
         lambda: not [w for w in desk.windows(program) if w["name"] == RECORDER_WINDOW], EVENT_S)
    log("the window closed without a question")

    recorder, unit_log, _ = start_live_recorder(args, desk, ADDRESS, "recorder-unit-again.txt")
    window = open_playing(desk, program, "gone-again.png")
    if not any(r.startswith(CONNECTION_REQUEST) for r in requests(unit_log)):
        raise Failure(f"the new recorder logged no connection request: {requests(unit_log)[:3]}")
    time.sleep(SETTLE_S)
    again = desk.shot("gone-again.png")
    play_before = desk.pixels(again, in_window(window, PLAY_BUTTON))
    log("opened again, the window connects to the new recorder and plays")

    # Silent with its link open: nothing closes, nothing resets.
    recorder.stdin.write(b"silent\n")
    recorder.stdin.flush()
    log("the recorder silent")
    line = expect_told(desk, site, window, play_before, "gone-silent.png", 2, SILENCE_S)
    if line != LOST_LINE + SILENT_TEXT:
        raise Failure(f"the silent recorder's line in logfile.txt: {line}")
    recorder.stdin.write(b"quit\n")
    recorder.stdin.close()
    if console.poll() is not None:
        raise Failure(f"the console ended with {console.returncode}")


def main():
    args = recorder_arguments(__doc__)
    code = rerun_in_own_network(__file__, args)
    if code is not None:
        return code
    return run_timed(args, "desktop-recorder-gone-", recorder_gone, "gone-")


if __name__ == "__main__":
    sys.exit(main())
