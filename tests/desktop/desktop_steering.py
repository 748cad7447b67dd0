#!/usr/bin/env python3
"""Dome steering on a recorder's live picture with the real mouse, seen from outside.

On Xvfb (800 x 600) with openbox: tools/recorder-unit serves the 16-camera sample recording
live, and tools/control-host hosts the video reader control from its library, connected to it
in live mode with camera 3 alone in the picture. The host prints the cell's rectangle; the
check finds the host window with the X utilities and aims there:

  - pictures arrive in the cell (a screenshot crop of it shows a picture, not one flat colour);
  - xdotool presses in the middle of the picture and drags 21 pixels right: the recorder logs
    request 142 with 31 00 31 (pan right, the slowest speed), and after the release 41 00 41
    (pan stop); a screenshot of the drag shows the red line and the green square;
  - after Custom 147 (6, 1) a box drawn on the picture brings request 190 with 07 and the box's
    middle and size in 64ths of the picture; a screenshot shows the yellow box.

Screenshots are kept for people to look at. Exits with 77 (CTest's skip) when Xvfb, openbox,
xdotool or the X utilities are not installed.
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_recorder import requests, start_live_recorder  # noqa: E402
from desktop_smoke import Failure, expect_exit_zero, log, poll, run_timed  # noqa: E402

VIDMORA = "{6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7}"
HOST_WINDOW = "Control Host"
# The camera shown alone (PlayCamera counts from 0): the dome that is steered.
CAMERA = 2
DRAG_PX = 21
DOME_REQUEST = "FF FF 07 00 00 00 00 03"
TRACK_REQUEST = "FF FF 07 01 00 00 00 04"
PAN_RIGHT_SLOWEST = "31 00 31"
PAN_STOP = "41 00 41"
# The box, from the press to the release, relative to the middle of the picture.
BOX_FROM = (-70, -50)
BOX_TO = (40, 30)
RED, GREEN, YELLOW = (255, 0, 0), (0, 255, 0), (255, 255, 0)


def host_word(text):
    """A file's path as one word of a control-host script: in double quotes, which hold
    blanks (and no double quote)."""
    if '"' in text:
        raise Failure(f"a control-host script cannot name {text}")
    return f'"{text}"'


def host_script(port, work):
    return "\n".join([
        f"register {VIDMORA} Trevicon.Vidmora Trevicon.dll",
        # The window fits the picture at half size, with the date above and the title below.
        "size 350 290",
        "create v Trevicon.Vidmora at 0 0 350 290",
        "call v SetVideoStandard 0",
        "put v Full_Screen_Mode 1",
        f"call v Connect \"127.0.0.1\" | {port}",
        "call v Enter_Live_Look_In_Mode",
        "call v Play",
        f"put v PlayCamera {CAMERA}",
        "wait 500",
        "cells v",
        "echo ready to drag",
        f"waitfile {host_word(os.path.join(work, 'dragged'))} 300000",
        "call v Custom 147 | 6 | 1",
        "echo ready to draw a box",
        f"waitfile {host_word(os.path.join(work, 'boxed'))} 300000",
        "destroy v",
        "",
    ])


def lines_of(path):
    if not os.path.exists(path):
        return []
    with open(path, errors="replace") as f:
        return [line.rstrip("\n") for line in f]


def dome_messages(unit_log, prefix):
    """The three or four message bytes of each request 142 (or 190) the recorder logged."""
    return [r[len(prefix):].strip() for r in requests(unit_log) if r.startswith(prefix)]


def pixel(desk, shot, x, y):
    out = desk.run("convert", shot, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-").stdout
    match = re.search(r"#([0-9A-Fa-f]{6})", out)
    if not match:
        raise Failure(f"no pixel at ({x}, {y}) of {shot}: {out.strip()}")
    value = int(match.group(1), 16)
    return (value >> 16, (value >> 8) & 0xFF, value & 0xFF)


def expect_pixel(desk, shot, point, colour, what):
    got = pixel(desk, shot, *point)
    if got != colour:
        raise Failure(f"{what}: the pixel at {point} of {os.path.basename(shot)} is {got}, "
                      f"not {colour}")
    log(f"{what}: {colour} at {point}")


def shot_showing(desk, name, point, colour, what):
    """Screenshots until the pixel at point has the colour (the control draws on its next
    paint); the last one is kept."""
    def shown():
        return pixel(desk, desk.shot(name), *point) == colour
    try:
        poll(what, shown, 20, step_s=0.5)
    except Failure:
        pass  # expect_pixel says what the screen showed
    expect_pixel(desk, os.path.join(desk.out, name), point, colour, what)


def sixty4ths(offset, length):
    return round(offset * 64 / length)  # halves to even, as the control rounds


def expected_box_message(press, release, cell):
    """The 190 message of a zoom box from press to release (pixels in the cell): 07, the box's
    middle across and down and its size, in 64ths of the picture."""
    width, height = cell["w"], cell["h"]
    ox, dx = min(press[0], release[0]), abs(release[0] - press[0])
    oy, dy = min(press[1], release[1]), abs(release[1] - press[1])
    hx = (dx * 64) // width
    hy = (dy * 64) // height
    size = hx if dx >= dy else hy
    values = (7, sixty4ths(ox, width) + hx // 2, sixty4ths(oy, height) + hy // 2,
              min(size - 1, 63))
    return " ".join(f"{v:02X}" for v in values)


def host_cell(host_log):
    """The cell the host printed: "cell N camera C at X Y W H screen SX SY"."""
    for line in lines_of(host_log):
        match = re.match(r"cell (\d+) camera (-?\d+) at (\d+) (\d+) (\d+) (\d+) "
                         r"screen (-?\d+) (-?\d+)$", line)
        if match:
            v = [int(g) for g in match.groups()]
            return {"camera": v[1], "x": v[2], "y": v[3], "w": v[4], "h": v[5],
                    "screen": (v[6], v[7])}
    return None


def host_window(desk):
    out = desk.run("xdotool", "search", "--onlyvisible", "--name", f"^{HOST_WINDOW}$").stdout
    for wid in out.split():
        info = desk.info(wid)
        if info and info["viewable"]:
            return info
    return None


def steering(args, desk):
    desk.start_display()
    desk.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"
    desk.env["QT_QPA_PLATFORM"] = "xcb"
    recorder, unit_log, port = start_live_recorder(args, desk, "127.0.0.1:0")

    script = os.path.join(desk.work, "steering.txt")
    with open(script, "w") as f:
        f.write(host_script(port, desk.work))
    host_log = os.path.join(args.out, "control-host.txt")
    with open(host_log, "w") as out:
        host = desk.start([args.control_host, "--registry", os.path.join(desk.work, "reg.txt"),
                           script], stdout=out, stderr=subprocess.STDOUT)

    def host_says(text):
        def said():
            if host.poll() is not None:
                raise Failure(f"the control host ended ({host.returncode}) before \"{text}\": "
                              f"{lines_of(host_log)[-10:]}")
            return text in lines_of(host_log)
        poll(f"\"{text}\" from the control host", said, 90)

    host_says("ready to drag")
    cell = host_cell(host_log)
    if not cell or cell["camera"] != CAMERA:
        raise Failure(f"the host shows no single cell of camera {CAMERA + 1}: "
                      f"{lines_of(host_log)}")
    window = poll("the control host's window", lambda: host_window(desk), 20)
    # The cell on the screen, from where the window manager put the host's window.
    left, top = window["x"] + cell["x"], window["y"] + cell["y"]
    middle = (left + cell["w"] // 2, top + cell["h"] // 2)
    if middle != cell["screen"]:
        raise Failure(f"the host put the cell's middle at {cell['screen']} on the screen, the "
                      f"window manager at {middle}")
    log(f"camera {CAMERA + 1} alone at ({left}, {top}), {cell['w']} x {cell['h']}")

    crop = {"x": left, "y": top, "w": cell["w"], "h": cell["h"]}

    def picture_shown():
        shot = desk.shot("steering-live.png")
        return desk.colours(shot, crop) > 100
    try:
        poll("pictures in the cell", picture_shown, 60, step_s=0.5)
    except Failure as failure:
        raise Failure(f"{failure}; the recorder logged {requests(unit_log)[:20]}")
    log("the cell shows pictures")

    # A drag 21 pixels right from the middle: pan right at the slowest speed.
    desk.run("xdotool", "mousemove", str(middle[0]), str(middle[1]), "mousedown", "1")
    desk.run("xdotool", "mousemove", str(middle[0] + 10), str(middle[1]))
    desk.run("xdotool", "mousemove", str(middle[0] + DRAG_PX), str(middle[1]))
    poll(f"request 142 with {PAN_RIGHT_SLOWEST}",
         lambda: PAN_RIGHT_SLOWEST in dome_messages(unit_log, DOME_REQUEST), 30)
    shot_showing(desk, "steering-drag.png", (middle[0] + 15, middle[1]), RED, "the drag's line")
    expect_pixel(desk, os.path.join(args.out, "steering-drag.png"),
                 (middle[0] - 10, middle[1] + 10), GREEN, "the drag's square")
    desk.run("xdotool", "mouseup", "1")
    poll(f"request 142 with {PAN_STOP} after the release",
         lambda: PAN_STOP in dome_messages(unit_log, DOME_REQUEST), 30)
    sent = dome_messages(unit_log, DOME_REQUEST)
    start = sent.index(PAN_RIGHT_SLOWEST)
    if PAN_STOP not in sent[start + 1:]:
        raise Failure(f"the stop did not follow the start: {sent}")
    log(f"the recorder got the dome messages {sent}")

    # Custom 147 (6, 1) arms the zoom box; a box drawn from the press to the release.
    open(os.path.join(desk.work, "dragged"), "w").close()
    host_says("ready to draw a box")
    press = (middle[0] + BOX_FROM[0], middle[1] + BOX_FROM[1])
    release = (middle[0] + BOX_TO[0], middle[1] + BOX_TO[1])
    desk.run("xdotool", "mousemove", str(press[0]), str(press[1]), "mousedown", "1")
    desk.run("xdotool", "mousemove", str((press[0] + release[0]) // 2),
             str((press[1] + release[1]) // 2))
    desk.run("xdotool", "mousemove", str(release[0]), str(release[1]))
    shot_showing(desk, "steering-box.png", ((press[0] + release[0]) // 2, press[1]), YELLOW,
                 "the box's top")
    desk.run("xdotool", "mouseup", "1")
    expected = expected_box_message((press[0] - left, press[1] - top),
                                    (release[0] - left, release[1] - top), cell)
    try:
        poll("request 190", lambda: dome_messages(unit_log, TRACK_REQUEST), 30)
    except Failure as failure:
        raise Failure(f"{failure}; the recorder logged {requests(unit_log)[-20:]}")
    tracked = dome_messages(unit_log, TRACK_REQUEST)
    if tracked != [expected]:
        raise Failure(f"request 190 carried {tracked}, not [{expected}]")
    log(f"the recorder got request 190 with {expected}")

    open(os.path.join(desk.work, "boxed"), "w").close()
    expect_exit_zero(desk, host, "the control host", "its script", timeout_s=60)
    failed = [line for line in lines_of(host_log) if line.startswith("log: ")]
    if failed:
        raise Failure(f"the control host logged {failed}")
    recorder.stdin.write(b"quit\n")
    recorder.stdin.close()
    recorder.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--control-host", required=True)
    parser.add_argument("--recorder-unit", required=True)
    parser.add_argument("--sample-recording", required=True)
    parser.add_argument("--control-dir", required=True, help="the folder of the Trevicon library")
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    return run_timed(parser.parse_args(), "desktop-steering-", steering, "steering-")


if __name__ == "__main__":
    sys.exit(main())
