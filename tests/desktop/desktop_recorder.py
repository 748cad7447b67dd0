#!/usr/bin/env python3
"""A recorder window of the console on a real X display, seen from outside the process.

On Xvfb (800 x 600) with openbox, in a network namespace of its own (so that the recorder's
port 1024 on 127.0.0.1 is ours alone; without one, on the machine's loopback): the sample site,
the simulated interface unit and Mor3a_DX as the smoke check starts them, the video reader
control registered in the console's registry store as its installer would, and the simulated
recorder (tools/recorder-unit) serving the sample recording on the sample recorder's address.
Logged in as admin, on the ground floor:

  - an xdotool click on the recorder icon maps the window "Vorn Main Vorn, IP Address
    127.0.0.1", its frame (title bar and borders, as the window manager reports them) wholly on
    the screen and below the console's top bar;
  - the recorder, serving the 16-camera sample recording live, logs the connection request
    (class 5, type 0) first, then image requests (class 1);
  - pictures arrive: each of the sixteen parts of the control's picture area shows many colours
    (a picture with its caption), where the empty numbered grid shows its blue and a digit;
  - a screenshot of the window playing the recording is kept for people to look at;
  - each screen-mode button (one camera large, one camera small, all cameras again) lays the
    window out around the control at that layout's size, its frame still wholly on the screen
    and below the top bar; a screenshot of each is kept.

Exits with 77 (CTest's skip) when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import (ADMIN, Failure, go_to_map, log, logged_in, poll,  # noqa: E402
                           rerun_in_own_network, run_timed, start_console, type_login)

VIDMORA = "{6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7}"
# The map view's origin on the screen, and the icons of the sample (their top-left corners,
# 24 pixels square): the overview's link to the ground floor, and the recorder.
VIEW_ORIGIN = (0, 59)
GROUND_FLOOR_LINK = (300, 154)
RECORDER_ICON = (340, 360)
RECORDER_WINDOW = "Vorn Main Vorn, IP Address 127.0.0.1"
CONNECTION_REQUEST = "FF FF 05 00"
IMAGE_REQUEST = "FF FF 01 "
PLAYING_S = 4
# The control's picture area in the window's client area (left, top, width, height), cut into
# four rows of four for the pictures of sixteen cameras.
PICTURE_AREA = (10, 10, 358, 323)
PICTURE_PARTS = 4
# An empty part of the grid shows its blue and a digit, antialiased: a few dozen colours.
PICTURE_COLOURS = 100
# Writing the sixteen cameras' sample takes half a minute on a busy machine, over two minutes
# beside a busy process on every core and more.
SAMPLE_TIMEOUT_S = 360
SCREEN = (800, 600)
# The screen-mode buttons by their place in the rows of nine under the picture, the control's
# size in that mode with a PAL recorder, and whether the camera list shows under the buttons.
SCREEN_MODES = [("large", 15, (355, 288), True), ("small", 14, (182, 160), False),
                ("all", 16, (362, 327), True)]
BUTTON_STEP = 26
BUTTONS_PER_ROW = 9
BUTTON_ROWS_WIDTH = 232
# The window's client below the picture: the buttons, and the camera list when it shows.
BELOW_PICTURE = {True: 165, False: 76}


def on_screen(point, centre=12):
    return (str(point[0] + centre + VIEW_ORIGIN[0]), str(point[1] + centre + VIEW_ORIGIN[1]))


def registry_lines():
    section = f"CLSID\\\\{VIDMORA}"
    return [f"Classes\t{section}\tInprocServer32\tstr\tTrevicon.dll",
            f"Classes\t{section}\tProgID\tstr\tTrevicon.Vidmora",
            f"Classes\tTrevicon.Vidmora\tCLSID\tstr\t{VIDMORA}"]


def requests(path):
    """The requests the recorder logged, as hex, in order."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [line.split(" request ", 1)[1].strip() for line in f if " request " in line]


def frame_of(desk, wid):
    """The window's frame on the screen as (left, top, right, bottom): its client area as
    xwininfo sees it (xdotool's getwindowgeometry counts a reparenting window manager's frame
    offset twice), grown by the frame extents the window manager reports."""
    client = desk.info(wid)
    if not client:
        raise Failure(f"window {wid} is gone")
    xprop = desk.run("xprop", "-id", wid, "_NET_FRAME_EXTENTS").stdout
    extents = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", xprop)
    if not extents:
        raise Failure(f"the window manager reports no frame of window {wid}: {xprop.strip()}")
    left, right, top, bottom = (int(v) for v in extents.groups())
    return (client["x"] - left, client["y"] - top, client["x"] + client["w"] + right,
            client["y"] + client["h"] + bottom)


def expect_placed_below(frame, bar):
    """The frame wholly on the 800 x 600 screen, and not over the top bar."""
    left, top, right, bottom = frame
    if left < 0 or top < 0 or right > SCREEN[0] or bottom > SCREEN[1]:
        raise Failure(f"the recorder window's frame {frame} is not wholly on the screen")
    bar_bottom = bar["y"] + bar["h"]
    if top < bar_bottom and left < bar["x"] + bar["w"] and right > bar["x"]:
        raise Failure(f"the recorder window's frame {frame} covers the top bar, which ends at "
                      f"{bar_bottom}")
    log(f"the recorder window's frame {frame} stands on the screen, below the top bar "
        f"(ending at {bar_bottom})")


def start_live_recorder(args, desk, address, log_name="recorder-unit.txt"):
    """The simulated recorder serving the 16-camera sample recording live on address (port 0:
    a free one), its requests logged to `log_name` of the screenshots' folder; the recording is
    written once a run. Returns the process, the log's path and the port."""
    desk.env["MOR_CONTROL_LIBRARY_DIR"] = args.control_dir
    recording = os.path.join(desk.work, "recording")
    if not os.path.exists(os.path.join(recording, "sample.raw")):
        desk.run(args.sample_recording, "--folder", recording, "--cameras", "16", check=True,
                 timeout=SAMPLE_TIMEOUT_S)
    unit_log = os.path.join(args.out, log_name)
    with open(unit_log, "w") as out:
        # Discovery off: the test's recorder answers no question of the machine's.
        recorder = desk.start([args.recorder_unit, "--listen", address, "--no-discovery", "--live",
                               os.path.join(recording, "sample.raw"), "--connect-reply",
                               "01 00 00 41"],
                              stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT)

    def first_line():
        with open(unit_log) as f:
            return recorder.poll() is not None or f.readline().strip()
    listening = re.fullmatch(r"listening (\d+)", str(poll("recorder listening", first_line, 20)))
    if recorder.poll() is not None or not listening:
        with open(unit_log) as f:
            raise Failure(f"the recorder did not start: {f.read().strip()}")
    return recorder, unit_log, int(listening.group(1))


def recorder_window(args, desk):
    recorder, unit_log, _ = start_live_recorder(args, desk, "127.0.0.1:1024")

    console, program, _, _, box = start_console(args, desk, registry_lines())
    type_login(desk, box, ADMIN)
    _, bar = logged_in(desk, program)
    go_to_map(desk, on_screen(GROUND_FLOOR_LINK), "ground floor")
    desk.shot("recorder-ground-floor.png")

    desk.run("xdotool", "mousemove", *on_screen(RECORDER_ICON), "click", "1")
    try:
        window = poll(f"\"{RECORDER_WINDOW}\" window",
                      lambda: ([w for w in desk.windows(program) if w["name"] == RECORDER_WINDOW]
                               or [None])[0], 60)
    except Failure as failure:
        desk.shot("recorder-no-window.png")
        raise Failure(f"{failure}; windows: {[w['name'] for w in desk.windows(program)]}")
    log(f"\"{RECORDER_WINDOW}\" mapped at ({window['x']}, {window['y']}), "
        f"{window['w']} x {window['h']}")
    # The window manager may still be framing it: its frame settles before it is judged.
    time.sleep(1)
    expect_placed_below(frame_of(desk, window["id"]), bar)

    def image_requests():
        logged = requests(unit_log)
        return logged if any(r.startswith(IMAGE_REQUEST) for r in logged) else None
    try:
        logged = poll("image requests at the recorder", image_requests, 60)
    except Failure as failure:
        desk.shot("recorder-no-images.png")
        raise Failure(f"{failure}; the recorder logged {requests(unit_log)}")
    if not logged[0].startswith(CONNECTION_REQUEST):
        raise Failure(f"the first request was {logged[0]}, not the connection request")
    first_image = next(i for i, r in enumerate(logged) if r.startswith(IMAGE_REQUEST))
    log(f"the recorder got the connection request, then {len(logged) - first_image} "
        f"image requests and more ({len(logged)} requests)")
    try:
        poll("pictures in every part of the picture area",
             lambda: pictures_shown(desk, window, desk.shot("recorder-window.png")), 60,
             step_s=1)
    except Failure as failure:
        shot = os.path.join(args.out, "recorder-window.png")
        raise Failure(f"{failure}; colours by part: {part_colours(desk, window, shot)}")
    log(f"pictures in the window; colours by part: "
        f"{part_colours(desk, window, os.path.join(args.out, 'recorder-window.png'))}")
    time.sleep(PLAYING_S)
    desk.shot("recorder-window.png")
    # Laid out for its pictures, it still stands where it was placed.
    expect_placed_below(frame_of(desk, window["id"]), bar)
    screen_modes(desk, window, bar)
    recorder.stdin.write(b"quit\n")
    recorder.stdin.close()


def screen_modes(desk, window, bar):
    """Each screen-mode button, clicked: the window's client takes the size laid out around the
    control, and its frame stays on the screen below the top bar."""
    picture = PICTURE_AREA[2:]
    # The sixteen PAL pictures' layout is 4 pixels larger than the area checked for pictures.
    picture = (picture[0] + 4, picture[1] + 4)
    for name, button, size, with_list in SCREEN_MODES:
        placed = desk.info(window["id"])
        x = placed["x"] + 10 + (button % BUTTONS_PER_ROW) * BUTTON_STEP + 12
        y = placed["y"] + 10 + picture[1] + 6 + (button // BUTTONS_PER_ROW) * BUTTON_STEP + 12
        desk.run("xdotool", "mousemove", str(x), str(y), "click", "1")
        wanted = (max(size[0], BUTTON_ROWS_WIDTH) + 20, size[1] + BELOW_PICTURE[with_list])

        def laid_out():
            now = desk.info(window["id"])
            return now if (now["w"], now["h"]) == wanted else None
        try:
            now = poll(f"the window laid out for {name}", laid_out, 20)
        except Failure as failure:
            desk.shot(f"recorder-mode-{name}.png")
            raise Failure(f"{failure}; it is {desk.info(window['id'])}")
        time.sleep(1)
        desk.shot(f"recorder-mode-{name}.png")
        log(f"{name}: client {now['w']} x {now['h']} at ({now['x']}, {now['y']})")
        expect_placed_below(frame_of(desk, window["id"]), bar)
        picture = size


def part_colours(desk, window, shot):
    """The colours of each of the picture area's sixteen parts, row by row."""
    left, top, width, height = PICTURE_AREA
    counts = []
    for row in range(PICTURE_PARTS):
        for column in range(PICTURE_PARTS):
            part = {"x": window["x"] + left + column * width // PICTURE_PARTS,
                    "y": window["y"] + top + row * height // PICTURE_PARTS,
                    "w": width // PICTURE_PARTS, "h": height // PICTURE_PARTS}
            counts.append(desk.colours(shot, part))
    return counts


def pictures_shown(desk, window, shot):
    return all(count > PICTURE_COLOURS for count in part_colours(desk, window, shot))


def recorder_arguments(doc):
    """The arguments of a check of the recorder window."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--console", required=True)
    parser.add_argument("--sample-site", required=True)
    parser.add_argument("--interface-unit", required=True)
    parser.add_argument("--recorder-unit", required=True)
    parser.add_argument("--sample-recording", required=True)
    parser.add_argument("--control-dir", required=True, help="the folder of the Trevicon library")
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    parser.add_argument("--in-namespace", action="store_true", help=argparse.SUPPRESS)
    return parser.parse_args()


def main():
    args = recorder_arguments(__doc__)
    code = rerun_in_own_network(__file__, args)
    if code is not None:
        return code
    return run_timed(args, "desktop-recorder-", recorder_window, "recorder-")


if __name__ == "__main__":
    sys.exit(main())
