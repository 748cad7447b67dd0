#!/usr/bin/env python3
"""A character the site files cannot hold is refused without harm, seen from outside the process.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit and Mor3a_DX, as
the smoke check starts them. A character beyond the files' code page ("\u03a9", "\u6771") is
typed with xdotool on keys the run gives them for its whole length, or pasted from the clipboard
(put there with xclip):

  - into the start-up login box, and later the Close Station one: the refusal box stands wholly
    on the screen, over the login box and owned by it; answered with Return, admin logs in (the
    name holds nothing refused);
  - in programming mode, into the cell "Main Vorn" of "Vorn Setup" (the recorder's properties),
    selected by a click, opened by a double click (each waited for on the screen) and End,
    typed and pasted: the box stands over "Vorn Setup" and
    is answered with Return, the console lives on and the cell shows its text as before (a
    screenshot compare of the row);
  - into the text of "Alarm Responses" (a line edit) after " Gate", typed: the same.

The console's other grids are the recorder's (the same grid); its combo boxes are all drop
lists, with no text to type into. The screenshots stay in the output folder for people to look
at. Exits with 77 (CTest's skip) when Xvfb, openbox, xdotool, xclip or the X utilities are not
installed.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_preset_panel import PROGRAMMING_MAP_TOP, programming_mode_on  # noqa: E402
from desktop_recorder_in_front import crop, differing_pixels  # noqa: E402
from desktop_smoke import (ADMIN, SKIP, Failure, console_arguments, dialog, log,  # noqa: E402
                           logged_in, login_box, menu_from_keyboard, poll, run_timed, start_console,
                           type_login)

SCREEN = (800, 600)
OMEGA = "\u03a9"
EAST = "\u6771"
# The message box's title: the program's name.
BOX_NAME = "Mor3"
EVENT_S = 60
# A refused key may be lost while the console takes a new keyboard map (the keys given to the
# refused characters at the start): it is typed again after this long.
RETYPE_S = 8
TYPE_TRIES = 3
# The overview's link to the ground floor and the recorder "Main Vorn" in programming mode
# (the map starts at y 127 under the site-type tool bar; icons are 24 pixels).
GROUND_FLOOR_LINK = (300 + 12, 154 + 12 + 59)
RECORDER_ICON = (340 + 12, 360 + 12 + PROGRAMMING_MAP_TOP)
# "Properties" in the "Dbl" menu, from the menu's corner (third item).
PROPERTIES_ITEM = (58, 54)
RECORDER_SETUP = "Vorn Setup"
# The cell "Main Vorn" and the grid's first row (left, top, width, height) in the client area
# of "Vorn Setup".
NAME_CELL = (248, 39)
FIRST_ROW = (12, 30, 420, 18)
# A spot of that cell right of its text and clear of the pointer: the highlight when selected.
CELL_SPOT = (NAME_CELL[0] + 40, NAME_CELL[1])
# How long a double click may take to show the cell's editor, and how often it is given.
EDITOR_S = 15
EDITOR_TRIES = 3
ALARM_RESPONSES = "Alarm Responses"
# The response's text field, from the dialog's client corner.
RESPONSE_TEXT = (200, 46)
RESPONSE_AREA = (6, 40, 384, 30)
# A caret may blink between two screenshots.
CARET_SLACK = 60
QUIET_S = 1.5
# How long the box may take to stand in its place once it shows.
PLACED_S = 15


def frame_of(desk, window):
    """The window with its window manager's frame: (x, y, width, height)."""
    extents = desk.run("xprop", "-id", window["id"], "_NET_FRAME_EXTENTS").stdout
    bands = [int(n) for n in re.findall(r"\d+", extents.split("=")[-1])]
    left, right, top, bottom = bands if len(bands) == 4 else (0, 0, 0, 0)
    return (window["x"] - left, window["y"] - top, window["w"] + left + right,
            window["h"] + top + bottom)


def transient_for(desk, window):
    out = desk.run("xprop", "-id", window["id"], "WM_TRANSIENT_FOR").stdout
    match = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
    return int(match.group(1), 16) if match else None


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def new_box(desk, program, before):
    return ([w for w in desk.windows(program, before) if w["name"] == BOX_NAME] or [None])[0]


def refuse(desk, program, owner, put_in, what):
    """put_in() brings the refused character into a control of `owner`; the refusal box must
    come up owned by `owner`, over it and wholly on the screen; Return answers it. Retried
    while no box came: the key can be lost while the keyboard map changes."""
    before = {w["id"] for w in desk.windows(program)}
    box = None
    def active():
        return desk.run("xdotool", "getactivewindow").stdout.strip()
    for _ in range(TYPE_TRIES):
        # The keys go to the owner: a window mapped meanwhile (the title window comes up again
        # with Close Station's box) may have taken them. Only then is it activated again: that
        # would end the edit of a grid's cell.
        if active() != owner["id"]:
            log(f"{what}: the active window is {active()}, not \"{owner['name']}\"")
            desk.run("xdotool", "windowactivate", "--sync", owner["id"])
        put_in()
        try:
            box = poll(f"refusal box for {what}", lambda: new_box(desk, program, before),
                       RETYPE_S)
            break
        except Failure:
            log(f"{what}: no box yet; again")
    if not box:
        try:
            box = poll(f"refusal box for {what}", lambda: new_box(desk, program, before),
                       EVENT_S)
        except Failure:
            desk.shot(f"refusal-{what.replace(' ', '-')}-none.png")
            raise
    # The window manager frames it after it shows, and the console places it again then.
    def on_screen():
        shown = desk.info(box["id"])
        frame = frame_of(desk, shown) if shown else (-1, -1, 0, 0)
        return (frame[0] >= 0 and frame[1] >= 0 and frame[0] + frame[2] <= SCREEN[0]
                and frame[1] + frame[3] <= SCREEN[1]) and frame
    try:
        frame = poll(f"{what}: the refusal box wholly on the screen", on_screen, PLACED_S)
    finally:
        shot = desk.shot(f"refusal-{what.replace(' ', '-')}.png")
    if not overlaps(frame, (owner["x"], owner["y"], owner["w"], owner["h"])):
        raise Failure(f"{what}: the refusal box {frame} is not over \"{owner['name']}\" "
                      f"{(owner['x'], owner['y'], owner['w'], owner['h'])}")
    if transient_for(desk, box) != int(owner["id"]):
        raise Failure(f"{what}: the refusal box is not owned by \"{owner['name']}\"")
    log(f"{what}: the refusal box stands at {frame[:2]}, {frame[2]} x {frame[3]}, over "
        f"\"{owner['name']}\" and owned by it")
    desk.run("xdotool", "windowactivate", "--sync", box["id"])
    desk.run("xdotool", "key", "Return")
    poll(f"{what}: the refusal box closed",
         lambda: box["id"] not in {w["id"] for w in desk.windows(program)}, EVENT_S)


def keys_for(desk, characters):
    """Gives each character a spare key of the X server's keyboard for the whole run, as an
    operator's keyboard with those keys has them. Left to xdotool, a character outside the map
    is bound to a spare key for the moment of its press only: a console slower than that (a
    busy machine) reads the map after the binding is gone, and the key means nothing to it.
    With -noreset the server keeps the map after this connection closes."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_int)]
    xlib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    xlib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int)]
    xlib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    # The display's cookie, which Xlib reads from this process's environment.
    os.environ["XAUTHORITY"] = desk.env["XAUTHORITY"]
    display = xlib.XOpenDisplay(desk.env["DISPLAY"].encode())
    if not display:
        raise Failure(f"cannot open display {desk.env['DISPLAY']}")
    try:
        low, high = ctypes.c_int(), ctypes.c_int()
        xlib.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
        per_key = ctypes.c_int()
        count = high.value - low.value + 1
        table = xlib.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per_key))
        spare = [low.value + k for k in range(count)
                 if not any(table[k * per_key.value + n] for n in range(per_key.value))]
        xlib.XFree(table)
        # The highest spare keys, below the one xdotool takes for characters of its own.
        if len(spare) < len(characters) + 1:
            raise Failure("no spare keys on the X server's keyboard")
        for code, character in zip(spare[-len(characters) - 1:-1], characters):
            keysym = 0x01000000 | ord(character)
            xlib.XChangeKeyboardMapping(display, code, 2, (ctypes.c_ulong * 2)(keysym, keysym),
                                        1)
            log(f"the key {code} types {character!r}")
        xlib.XSync(display, 0)
    finally:
        xlib.XCloseDisplay(display)


def type_text(desk, text):
    return lambda: desk.run("xdotool", "type", "--delay", "200", text)


def paste_key(desk):
    return lambda: desk.run("xdotool", "key", "ctrl+v")


def put_on_clipboard(desk, text):
    """Serves `text` as the clipboard until the test ends (xclip in the foreground)."""
    serving = desk.start(["xclip", "-quiet", "-selection", "clipboard", "-in"],
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    serving.stdin.write(text.encode())
    serving.stdin.close()
    poll("the clipboard served",
         lambda: desk.run("xclip", "-selection", "clipboard", "-out").stdout == text, 20)


def alive(console, what):
    if console.poll() is not None:
        raise Failure(f"the console ended ({console.returncode}) after {what}")


def click_at(desk, window, point, repeat=1):
    desk.run("xdotool", "mousemove", str(window["x"] + point[0]), str(window["y"] + point[1]),
             "click", "--repeat", str(repeat), "--delay", "80", "1")


def unchanged(desk, window, area, before, what):
    """The area of the window shows as it did before (a caret aside)."""
    shown = (window["x"] + area[0], window["y"] + area[1], area[2], area[3])
    after = crop(desk, desk.shot(f"refusal-{what}-after.png"), shown,
                 f"refusal-{what}-after-area.png")
    differing = differing_pixels(desk, before, after)
    if differing < 0 or differing > CARET_SLACK:
        raise Failure(f"{what}: the text changed: {differing} pixels differ from before")
    log(f"{what}: the text is as before ({differing} pixels differ)")


def area_shot(desk, window, area, name):
    shown = (window["x"] + area[0], window["y"] + area[1], area[2], area[3])
    return crop(desk, desk.shot(f"refusal-{name}.png"), shown, f"refusal-{name}-area.png")


def recorder_setup(desk, pid, program):
    desk.run("xdotool", "mousemove", *map(str, RECORDER_ICON), "click", "--repeat", "2",
             "--delay", "80", "1")
    menu = poll("\"Dbl\" menu under the recorder", lambda: (desk.popups(pid) or [None])[0], 15)
    desk.run("xdotool", "mousemove", str(menu["x"] + PROPERTIES_ITEM[0]),
             str(menu["y"] + PROPERTIES_ITEM[1]), "click", "1")
    return dialog(desk, program, RECORDER_SETUP)


def cell_shown_selected(desk, setup, what):
    """Clicks the cell "Main Vorn" until the grid shows it selected (the highlight, not the
    white of a cell at rest): a click given before the grid is laid out and painted is lost.
    A single click only makes the cell current. Returns the row as shown then."""
    deadline = time.monotonic() + EVENT_S
    while True:
        click_at(desk, setup, NAME_CELL)
        try:
            poll(f"{what}: the cell \"Main Vorn\" selected",
                 lambda: not is_white(cell_pixel(desk, setup, what)), RETYPE_S, step_s=0.5)
            break
        except Failure:
            if time.monotonic() > deadline:
                raise
            log(f"{what}: the cell is not selected yet; clicked again")
    # The row as it stands once nothing changes any more.
    return settled_row(desk, setup, what)


def cell_pixel(desk, setup, what):
    shot = desk.shot(f"refusal-{what}-cell.png")
    x, y = setup["x"] + CELL_SPOT[0], setup["y"] + CELL_SPOT[1]
    return desk.pixels(shot, (x, y, 1, 1))[:3]


def is_white(pixel):
    return len(pixel) == 3 and min(pixel) > 230


def settled_row(desk, setup, what):
    """The first row's picture once two shots a moment apart agree."""
    def same_twice():
        first = area_shot(desk, setup, FIRST_ROW, f"{what}-settling")
        time.sleep(QUIET_S)
        second = area_shot(desk, setup, FIRST_ROW, f"{what}-before")
        return 0 <= differing_pixels(desk, first, second) <= CARET_SLACK and second
    return poll(f"{what}: the row standing still", same_twice, EVENT_S)


def open_cell_editor(desk, setup, selected, what):
    """Double-clicks the selected cell until its editor shows (the row no longer as selected),
    as the operator does: two clicks that reach the console further apart than its
    double-click time are two single clicks, which leave the selected cell as it is."""
    for attempt in range(EDITOR_TRIES):
        click_at(desk, setup, NAME_CELL, repeat=2)
        try:
            poll(f"{what}: the cell's editor", lambda: opened(desk, setup, selected, what),
                 EDITOR_S, step_s=0.5)
            return
        except Failure:
            desk.shot(f"refusal-{what}-no-editor-{attempt + 1}.png")
            if attempt + 1 == EDITOR_TRIES:
                raise
            log(f"{what}: the double click opened no editor; again")


def opened(desk, setup, selected, what):
    """The editor shows, and still does a moment later: the keys that follow go to it."""
    def editing():
        now = area_shot(desk, setup, FIRST_ROW, f"{what}-editing")
        return differing_pixels(desk, selected, now) > CARET_SLACK
    if not editing():
        return False
    time.sleep(QUIET_S)
    return editing()


def refuse_in_cell(desk, console, program, setup, put_in, what):
    """The cell "Main Vorn" opened for editing at its end; put_in() refuses a character."""
    desk.run("xdotool", "windowactivate", "--sync", setup["id"])
    # Where the dialog stands now: the window manager may have placed it again since.
    setup = desk.info(setup["id"]) or setup
    before = cell_shown_selected(desk, setup, what)
    open_cell_editor(desk, setup, before, what)
    desk.run("xdotool", "key", "End")
    refuse(desk, program, setup, put_in, what)
    alive(console, what)
    # Whatever the editor holds is stored by Return, and the row shown as stored.
    desk.run("xdotool", "windowactivate", "--sync", setup["id"])
    desk.run("xdotool", "key", "Return")
    click_at(desk, setup, NAME_CELL)
    time.sleep(QUIET_S)
    alive(console, what)
    unchanged(desk, setup, FIRST_ROW, before, what)


def refusal(args, desk):
    console, program, _, _, box = start_console(args, desk)
    pid = console.pid
    keys_for(desk, (OMEGA, EAST))

    desk.run("xdotool", "windowactivate", "--sync", box["id"])
    refuse(desk, program, box, type_text(desk, OMEGA), "login box")
    alive(console, "the login box's refusal")
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program)
    log("admin logged in after the refusal: the name held nothing refused")

    # Programming mode on the ground floor, the recorder's "Vorn Setup".
    programming_mode_on(desk, pid, GROUND_FLOOR_LINK)
    setup = recorder_setup(desk, pid, program)
    refuse_in_cell(desk, console, program, setup, type_text(desk, OMEGA), "typed-cell")
    put_on_clipboard(desk, f"North {EAST}")
    refuse_in_cell(desk, console, program, setup, paste_key(desk), "pasted-cell")
    desk.run("xdotool", "windowactivate", "--sync", setup["id"])
    desk.run("xdotool", "key", "Escape")
    poll(f"\"{RECORDER_SETUP}\" closed",
         lambda: setup["id"] not in {w["id"] for w in desk.windows(program)}, EVENT_S)

    # A line edit: the response text of "Alarm Responses" (the second item of "Pr. Chcs").
    menu_from_keyboard(desk, pid, frame, ["Right", "Right", "Return"], "the \"Pr. Chcs\" menu")
    desk.run("xdotool", "key", "Down", "Return")
    responses = dialog(desk, program, ALARM_RESPONSES)
    desk.run("xdotool", "windowactivate", "--sync", responses["id"])
    click_at(desk, responses, RESPONSE_TEXT)
    desk.run("xdotool", "key", "End")
    desk.run("xdotool", "type", "--delay", "30", " Gate")
    time.sleep(QUIET_S)
    before = area_shot(desk, responses, RESPONSE_AREA, "line-edit-before")
    refuse(desk, program, responses, type_text(desk, EAST), "line-edit")
    time.sleep(QUIET_S)
    alive(console, "the line edit's refusal")
    unchanged(desk, responses, RESPONSE_AREA, before, "line-edit")
    desk.run("xdotool", "key", "Escape")
    poll(f"\"{ALARM_RESPONSES}\" closed",
         lambda: responses["id"] not in {w["id"] for w in desk.windows(program)}, EVENT_S)

    # The Close Station login box ("Log" menu), in the same corner as the start-up one.
    menu_from_keyboard(desk, pid, frame, ["Return"], "the \"Log\" menu")
    desk.run("xdotool", "key", "Return")
    box = poll("Close Station's login box", lambda: login_box(desk, program), EVENT_S)
    desk.run("xdotool", "windowactivate", "--sync", box["id"])
    refuse(desk, program, box, type_text(desk, EAST), "close-station")
    alive(console, "Close Station's refusal")
    type_login(desk, box, ADMIN)
    logged_in(desk, program)
    log("admin logged in again after Close Station's refusal")


def main():
    args = console_arguments(__doc__)
    if not shutil.which("xclip"):
        log("skipped: not installed: xclip")
        return SKIP
    return run_timed(args, "desktop-refusal-", refusal, "refusal-")


if __name__ == "__main__":
    sys.exit(main())
