#!/usr/bin/env python3
"""The reader control's "Unit detected" notices of twenty units, seen from outside the process.

On Xvfb (800 x 600) with openbox: tools/recorder-unit answers the discovery question as twenty
units, and tools/control-host hosts the video reader control from its library, which asks who is
there (a data folder whose bwval.dat shows the mobile-unit menus, then Custom 111). Discovery
stays on ports of the test's own and the loopback's broadcast address, in a network of its own
where one can be had. Checked with the X utilities and screenshots:

  - the first "Unit detected" box (one unit) stands wholly on the screen, its frame included,
    with a labelled button that a click closes;
  - it is closed only once all twenty answers have reached the control, so the second box lists
    the other nineteen: that box too stands wholly on the screen with its frame, its button is
    labelled, its list scrolls (the wheel changes what it shows), and a click on the button
    closes it;
  - no third box follows, the script goes on and control-host ends with 0.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import argparse
import os
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_recorder import frame_of  # noqa: E402
from desktop_smoke import (Failure, expect_exit_zero, log, poll, rerun_in_own_network,  # noqa: E402
                           run_timed)
from desktop_looks import crop  # noqa: E402
from desktop_steering import host_word, lines_of  # noqa: E402

VIDMORA = "{6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7}"
PROGRAM = "control-host"
BOX_TITLE = "Trevicon"
UNITS = 20
SCREEN = (800, 600)
# How long the control, the window manager or the unit may take to answer: generous, as a loaded
# machine is slow; a wait ends as soon as the answer shows.
EVENT_S = 90
# A labelled button: its text, anti-aliased, brings many colours.
LEAST_LABEL_COLOURS = 6
WHEEL_TURNS = 5


def free_udp_port(taken=()):
    while True:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        if port not in taken:
            return port


def unread_datagram_bytes(port):
    """The bytes waiting unread on the UDP sockets bound to `port`, from /proc/net/udp; None
    while no socket is bound there."""
    waiting = None
    with open("/proc/net/udp") as table:
        for row in table.readlines()[1:]:
            fields = row.split()
            if int(fields[1].split(":")[1], 16) == port:
                waiting = (waiting or 0) + int(fields[4].split(":")[1], 16)
    return waiting


def host_script(work):
    return "\n".join([
        f"register {VIDMORA} Trevicon.Vidmora Trevicon.dll",
        "create v Trevicon.Vidmora",
        "call v CustomWithString 0 | 0 | 0 | \"c:\\data\"",
        "call v Custom 111 | 0 | 0",
        "echo asked who is there",
        # The boxes come up while it waits, and it goes on only once the last one is closed.
        f"waitfile {host_word(os.path.join(work, 'boxes-seen'))} 600000",
        "echo went on",
        "destroy v",
        "",
    ])


def boxes(desk):
    """The control's message boxes on the screen: the host's windows but its own."""
    return [w for w in desk.windows(PROGRAM) if w["name"] == BOX_TITLE]


def one_box(desk, besides=()):
    found = [w for w in boxes(desk) if w["id"] not in besides]
    if len(found) > 1:
        raise Failure(f"{len(found)} boxes at once: {found}")
    return found[0] if found else None


def expect_on_screen(desk, box, what):
    frame = frame_of(desk, box["id"])
    left, top, right, bottom = frame
    if left < 0 or top < 0 or right > SCREEN[0] or bottom > SCREEN[1]:
        raise Failure(f"{what}: its frame {frame} is not wholly on the {SCREEN} screen")
    log(f"{what}: frame {frame}, client {box['w']} x {box['h']}, wholly on the screen")


def rgb_rows(desk, shot, rect):
    x, y, w, h = rect
    data = crop(desk, shot, rect)
    return [[data[(r * w + c) * 3:(r * w + c) * 3 + 3] for c in range(w)] for r in range(h)]


def button_of(desk, shot, box):
    """The button row's button, found in the screenshot: the lowest band of the box's client
    area that differs from its background. Its rectangle (x, y, w, h) on the screen."""
    rect = (box["x"], box["y"], box["w"], box["h"])
    rows = rgb_rows(desk, shot, rect)
    background = rows[-1][0]
    marked = [r for r, row in enumerate(rows) if any(p != background for p in row)]
    if not marked:
        raise Failure(f"the box {box['id']} shows nothing")
    bottom = marked[-1]
    top = bottom
    while top - 1 in marked:
        top -= 1
    columns = [c for r in range(top, bottom + 1) for c, p in enumerate(rows[r]) if p != background]
    left, right = min(columns), max(columns)
    return (box["x"] + left, box["y"] + top, right - left + 1, bottom - top + 1)


def expect_labelled_button(desk, shot, box, what):
    button = button_of(desk, shot, box)
    x, y, w, h = button
    inside = (x >= box["x"] and y >= box["y"] and x + w <= box["x"] + box["w"]
              and y + h <= box["y"] + box["h"])
    shown = desk.colours(shot, {"x": x, "y": y, "w": w, "h": h})
    if not inside or w < 40 or h < 16 or shown < LEAST_LABEL_COLOURS:
        raise Failure(f"{what}: no labelled button in {os.path.basename(shot)}: {button}, "
                      f"{shown} colours")
    log(f"{what}: its button at ({x}, {y}), {w} x {h}, {shown} colours")
    return button


def box_at_rest(desk, wid, shot_name, what):
    """The box once the window manager has framed it and the control has placed it (it centres
    the box again once framed): its frame on the screen, a screenshot of it and its button, all
    of one place of the box. Returns (box, screenshot, button)."""
    def looked_at():
        box = desk.info(wid)
        if not box or not box["viewable"]:
            raise Failure(f"{what} is gone")
        if "=" not in desk.run("xprop", "-id", wid, "_NET_FRAME_EXTENTS").stdout:
            return None
        shot = desk.shot(shot_name)
        again = desk.info(wid)
        if not again or (again["x"], again["y"], again["w"], again["h"]) != (
                box["x"], box["y"], box["w"], box["h"]):
            return None
        return box, shot
    box, shot = poll(f"{what} at rest", looked_at, EVENT_S, step_s=0.3)
    expect_on_screen(desk, box, what)
    return box, shot, expect_labelled_button(desk, shot, box, what)


def close_by_click(desk, box, button, what):
    point = (button[0] + button[2] // 2, button[1] + button[3] // 2)
    desk.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1", check=True)
    poll(f"{what} closed by the click at {point}",
         lambda: box["id"] not in {w["id"] for w in boxes(desk)}, EVENT_S)
    log(f"{what}: closed by a click on its button")


def expect_scrolls(desk, box, button, shown_first):
    """The wheel over the text moves the list: the text area shows otherwise after it."""
    text_area = (box["x"], box["y"], box["w"], button[1] - box["y"])
    shown = crop(desk, shown_first, text_area)
    desk.run("xdotool", "mousemove", str(box["x"] + box["w"] // 2),
             str(box["y"] + text_area[3] // 2), check=True)
    for _ in range(WHEEL_TURNS):
        desk.run("xdotool", "click", "5", check=True)

    def moved():
        return crop(desk, desk.shot("discovery-list-scrolled.png"), text_area) != shown
    try:
        poll("the list moved by the wheel", moved, EVENT_S, step_s=0.5)
    except Failure:
        raise Failure("the list of units does not scroll: the wheel left its text as it was")
    log("the list scrolls under the wheel")
    # On to its end, where the last units stand, for people to look at.
    for _ in range(10 * WHEEL_TURNS):
        desk.run("xdotool", "click", "5", check=True)
    last = [None]

    def at_rest():
        shown, last[0] = last[0], crop(desk, desk.shot("discovery-list-end.png"), text_area)
        return shown == last[0]
    poll("the list at rest at its end", at_rest, EVENT_S, step_s=0.5)


def discovery(args, desk):
    desk.start_display()
    desk.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"
    desk.env["QT_QPA_PLATFORM"] = "xcb"
    desk.env["MOR_CONTROL_LIBRARY_DIR"] = args.control_dir
    desk.env["MOR_DRIVE_ROOT"] = os.path.join(desk.work, "drives")
    data = os.path.join(desk.work, "drives", "c", "data")
    os.makedirs(data)
    with open(os.path.join(data, "bwval.dat"), "w", newline="") as f:
        f.write("SHOW_RQ9_MENUS=1\r\n")
    # Discovery on ports of the test's own, its question on the loopback.
    unit_port = free_udp_port()
    answer_port = free_udp_port({unit_port})
    desk.env["MOR_UNIT_DISCOVERY_PORT"] = str(unit_port)
    desk.env["MOR_DISCOVERY_ANSWER_PORT"] = str(answer_port)
    desk.env["MOR_DISCOVERY_BROADCAST_ADDRESS"] = "127.255.255.255"

    unit_log = os.path.join(args.out, "discovery-recorder-unit.txt")
    with open(unit_log, "w") as out:
        recorder = desk.start([args.recorder_unit, "--listen", "127.0.0.1:0", "--discovery",
                               str(unit_port), "--units", str(UNITS)],
                              stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT)
    poll("the recorder listening",
         lambda: [line for line in lines_of(unit_log) if line.startswith("listening ")], 20)

    script = os.path.join(desk.work, "discovery.txt")
    with open(script, "w") as f:
        f.write(host_script(desk.work))
    host_log = os.path.join(args.out, "discovery-control-host.txt")
    with open(host_log, "w") as out:
        host = desk.start([args.control_host, "--registry", os.path.join(desk.work, "reg.txt"),
                           script], stdout=out, stderr=subprocess.STDOUT)

    def box_up(besides=()):
        if host.poll() is not None:
            raise Failure(f"the control host ended ({host.returncode}) with no box: "
                          f"{lines_of(host_log)[-10:]}")
        return one_box(desk, besides)

    first = poll("the first \"Unit detected\" box", box_up, EVENT_S)
    answered = f"discovery answered as {UNITS} units"
    poll(f"\"{answered}\" from the recorder", lambda: answered in lines_of(unit_log), EVENT_S)
    # Every answer is read once nothing waits on the control's answer port: the units heard
    # while the first box stands wait for the second.
    poll("every answer read by the control", lambda: unread_datagram_bytes(answer_port) == 0,
         EVENT_S)
    first, _, ok = box_at_rest(desk, first["id"], "discovery-first-box.png", "the first box")
    close_by_click(desk, first, ok, "the first box")

    second = poll("the second \"Unit detected\" box", lambda: box_up({first["id"]}), EVENT_S)
    second, shot, ok = box_at_rest(desk, second["id"], "discovery-second-box.png",
                                   "the box of the other units")
    expect_scrolls(desk, second, ok, shot)
    # The script goes on once the box is closed.
    open(os.path.join(desk.work, "boxes-seen"), "w").close()
    close_by_click(desk, second, ok, "the box of the other units")
    expect_exit_zero(desk, host, "the control host", "the last box closed",
                     shot="discovery-host-stays.png", timeout_s=EVENT_S)
    said = lines_of(host_log)
    if "went on" not in said:
        raise Failure(f"the script did not go on after the boxes: {said}")
    recorder.stdin.write(b"quit\n")
    recorder.stdin.close()
    recorder.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--control-host", required=True)
    parser.add_argument("--recorder-unit", required=True)
    parser.add_argument("--control-dir", required=True, help="the folder of the Trevicon library")
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    parser.add_argument("--in-namespace", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    code = rerun_in_own_network(__file__, args)
    if code is not None:
        return code
    return run_timed(args, "desktop-discovery-", discovery, "discovery-")


if __name__ == "__main__":
    sys.exit(main())
