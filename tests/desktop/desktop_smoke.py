#!/usr/bin/env python3
"""The console on a real X display under a window manager, seen from outside the process.

Starts Xvfb (800 x 600) with openbox, writes the sample site, starts the simulated interface
unit on a pseudo-terminal as the console's COM1 and the standalone console Mor3a_DX on the
site, logs in by key presses (admin / korvane), then checks with xdotool, xwininfo and
screenshots what a person would see:

  - the login box without a frame at (652, 505);
  - the top bar at (0, 0), 800 x 79, and the main frame at (0, 40), 800 x 560;
  - the View button of the top bar drops its "Video" menu down at (350, 50), its eight items
    with "Video Hold" and "Refresh Screen", and the menu bar's first menu opens from the
    keyboard, each mapped and showing its items;
  - no "Serial Link Breach!" box within 30 s of the link's opening: the simulated unit keeps
    the line alive with its test frames, as a real unit does;
  - an alarm raised at the simulated unit is listed by the Pending button's active-alarm list,
    and as admin it is acknowledged through the alarm pop-up: "ALARM 2 Acknowl." lands in
    admin's activity log;
  - after "Log-Out" (the login button's "Log" menu) the Program, Maps, Events and Pending
    buttons open nothing; logged in as oper, Program opens nothing either (no setup menu), and
    the menu bar (reached from the keyboard) opens no setup dialog: of its "Pr. Chcs" menu only
    what his rights grant (the activity log and the alarm responses), and its "Dbl" menu acts
    on no site he selected, as it belongs to programming mode;
  - the window manager's close of the main window (Alt+F4 under openbox) logs oper out
    ("Log Out" in his activity log) and ends the program with exit code 0 and the shutdown
    lines in its log.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's
skip) when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import argparse
import os
import re
import secrets
import shutil
import subprocess
import struct
import sys
import tempfile
import threading
import time

SKIP = 77
TOOLS = ["Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xdpyinfo", "import", "convert"]
ADMIN = ("admin", "korvane")
BREACH_WATCH_S = 30
SHUTDOWN_LINES = ["Set CloseSerial event in ExitInstance", "Serial Deleted",
                  "Calling CWinApp::ExitInstance"]
OPERATOR = ("oper", "watch")
# The top bar's buttons (the bar stands at (0, 0)): the centres of Maps, Events, Logout/Login,
# Program and Pending.
MAPS, EVENTS, LOGIN, PROGRAM, PENDING = (44, 37), (112, 37), (248, 37), (452, 37), (520, 37)
# Alarm 2 of the sample, "Motion in the server room.", on the ground floor at (560, 146): the
# centre of its 24-pixel icon in the map view, whose origin is the main frame's client below
# its menu bar, at (0, 59) on the screen.
SERVER_ROOM_ALARM = 2
SERVER_ROOM_ICON = (560 + 12, 146 + 12 + 59)
QUIET_S = 3
# How long the console's windows stay as they are before a login counts as settled.
SETTLED_S = 1.0
# How long the console may take to answer a click, a key or a frame of the unit: generous, as a
# loaded machine is slow, and a wait ends as soon as the answer shows.
EVENT_S = 60
# What oper's rights open from the menu bar's "Pr. Chcs" menu ("Activity Log" and "Alarm
# Responses" in the sample site); any other window it opens is a setup dialog he must not get.
OPERATOR_MENU_WINDOWS = ("Activity Log", "Alarm Responses")
# Enough presses of Down to reach every enabled item of a menu at least once (they wrap).
MENU_WALK = 8
MENU_QUIET_S = 1.5
# A point of the status bar's message pane, where a click does nothing.
STATUS_BAR = (200, 590)
# The map view below the top bar, left of the dialog bar and above the status bar.
MAP_VIEW = (0, 80, 620, 498)
# The ground floor's lobby camera, at (40, 40) of the map: the centre of its icon on the screen.
LOBBY_CAMERA_ICON = (40 + 12, 40 + 12 + 59)


class Failure(Exception):
    pass


def write_authority(path):
    """An X authority file only this user reads, holding a fresh cookie for whatever display
    number the server picks (the address and number left empty: xauth's "wild" entry)."""
    fields = [b"", b"", b"MIT-MAGIC-COOKIE-1", secrets.token_bytes(16)]
    entry = struct.pack(">H", 0xFFFF) + b"".join(struct.pack(">H", len(f)) + f for f in fields)
    with os.fdopen(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "wb") as f:
        f.write(entry)


STARTED = time.monotonic()


def log(text):
    """A line of the check, with the seconds since it began: beside the console's own logs, kept
    when it fails, they tell what came first."""
    print(f"desktop-smoke: {time.monotonic() - STARTED:6.1f} s  {text}", flush=True)


def poll(what, check, timeout_s, step_s=0.1):
    """Calls check() until it returns something true; fails after the deadline."""
    deadline = time.monotonic() + timeout_s
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"no {what} within {timeout_s} s")
        time.sleep(step_s)


def settled_value(measure, good, timeout_s, step_s=0.5):
    """Measures until good(value) holds or `timeout_s` has passed, and returns the last value:
    the check then judges it and says what it found."""
    deadline = time.monotonic() + timeout_s
    while True:
        value = measure()
        if good(value) or time.monotonic() > deadline:
            return value
        time.sleep(step_s)


class Desktop:
    def __init__(self, work, out):
        self.work = work
        self.out = out
        self.env = dict(os.environ)
        # A home of the run's own: what the window manager and the programs keep there (the
        # window manager's log, caches, settings) stays with the run, under the build.
        home = os.path.join(work, "home")
        self.env["HOME"] = home
        for variable, folder in (("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"),
                                 ("XDG_DATA_HOME", ".local/share"),
                                 ("XDG_STATE_HOME", ".local/state")):
            self.env[variable] = os.path.join(home, folder)
            os.makedirs(self.env[variable])
        # And a temporary folder: what the programs make there (the console's runtime folder
        # where no login session gives one) goes with the run.
        self.env["TMPDIR"] = os.path.join(work, "tmp")
        os.makedirs(self.env["TMPDIR"])
        self.processes = []
        self.shots = []
        # Files and folders of the run copied beside the screenshots when it fails.
        self.kept = []
        # x-events.txt: the X server's notices about windows and the check's notes.
        self.events = None
        self.events_lock = threading.Lock()
        # When the X server last told of a window of the screen (time.monotonic()).
        self.last_event = 0.0
        # The window of the login box last answered by type_login().
        self.login_box = None

    def run(self, *args, check=False, timeout=30, env_changes=None):
        return subprocess.run(args, env={**self.env, **(env_changes or {})}, capture_output=True,
                              text=True, timeout=timeout, check=check)

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, env=kwargs.pop("env", self.env), **kwargs)
        self.processes.append(process)
        return process

    def watch_windows(self):
        """Stamps the X server's notices about the windows on the root (made, mapped, unmapped,
        taken into a window manager's frame, destroyed) into x-events.txt, with the seconds of
        log() and the check's own notes: kept when a check fails, they tell which window came
        and went when. Only the notes where xev is not installed."""
        path = os.path.join(self.work, "x-events.txt")
        self.events = open(path, "w")
        self.kept.append(path)
        if not shutil.which("xev"):
            return
        xev = self.start(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

        def copy():
            for line in xev.stdout:
                text = line.decode(errors="replace").rstrip()
                if text:
                    if not text[0].isspace():
                        self.last_event = time.monotonic()
                    self.event_line(text, stamped=not text[0].isspace())
        threading.Thread(target=copy, daemon=True).start()

    def event_line(self, text, stamped=True):
        with self.events_lock:
            if self.events:
                stamp = f"{time.monotonic() - STARTED:8.3f} " if stamped else ""
                self.events.write(stamp + text + "\n")
                self.events.flush()

    def note(self, text):
        """A line of the check's own in x-events.txt, among the X server's notices."""
        self.event_line(f"desktop-smoke: {text}")

    def expect_cookie_required(self):
        """The display lets in a client with its cookie, and none without it or with another:
        no other program of the machine can type into the console."""
        refused = os.path.join(self.work, "another-cookie")
        if not os.path.exists(refused):
            write_authority(refused)
        for authority in ("", refused):
            if self.run("xdpyinfo", env_changes={"XAUTHORITY": authority}).returncode == 0:
                raise Failure(f"the display {self.env['DISPLAY']} let in a client "
                              f"{'with another' if authority else 'without its'} cookie")
        if self.run("xdpyinfo").returncode != 0:
            raise Failure(f"the display {self.env['DISPLAY']} refused its own cookie")
        log(f"the display {self.env['DISPLAY']} lets in only the holders of its cookie")

    def start_display(self):
        self.env["XAUTHORITY"] = os.path.join(self.work, "xauthority")
        write_authority(self.env["XAUTHORITY"])
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-auth", self.env["XAUTHORITY"],
                    "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"],
                   pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise Failure("Xvfb gave no display")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("Xvfb ended without a display")
            number += chunk
        os.close(read_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self.expect_cookie_required()
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        self.kept.append(os.path.join(self.env["XDG_CACHE_HOME"], "openbox", "openbox.log"))
        poll("window manager",
             lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout,
             20)
        self.settle_keyboard()
        self.watch_windows()
        log(f"display {self.env['DISPLAY']} with openbox")

    def settle_keyboard(self):
        """The server's keyboard takes the map of xdotool's synthetic keyboard at the first
        synthetic key, and openbox answers a changed map by dropping and taking again all its
        key bindings: an Alt+F4 arriving meanwhile went to the focused window as a plain key,
        and nothing closed. So a Shift goes first, on the empty desktop; openbox handles its
        events in order, so once it has answered a later request (one desktop more, then as
        before: no pop-up, unlike a switch of desktops), it has its bindings again."""
        self.run("xdotool", "key", "shift", check=True)

        def desktops():
            out = self.run("xprop", "-root", "_NET_NUMBER_OF_DESKTOPS").stdout
            match = re.search(r"= (\d+)", out)
            return int(match.group(1)) if match else None
        count = poll("openbox's number of desktops", desktops, 20)
        for wanted in (count + 1, count):
            self.run("xdotool", "set_num_desktops", str(wanted), check=True)
            poll(f"openbox with {wanted} desktops", lambda n=wanted: desktops() == n, 20)

    def info(self, wid):
        """Place, size and state of a window, or None when it is gone."""
        out = self.run("xwininfo", "-id", wid).stdout
        fields = {}
        for key, pattern in (("x", r"Absolute upper-left X:\s+(-?\d+)"),
                             ("y", r"Absolute upper-left Y:\s+(-?\d+)"),
                             ("w", r"Width:\s+(\d+)"), ("h", r"Height:\s+(\d+)")):
            match = re.search(pattern, out)
            if not match:
                return None
            fields[key] = int(match.group(1))
        fields["viewable"] = "IsViewable" in out
        fields["override"] = bool(re.search(r"Override Redirect State:\s+yes", out))
        fields["id"] = wid
        # xwininfo names the window on its first line: no second program for the name.
        match = re.search(r'^xwininfo: Window id: \S+ "(.*)"$', out, re.MULTILINE)
        fields["name"] = match.group(1) if match else ""
        return fields

    def search(self, *criteria):
        """The ids of the windows xdotool's search finds. A window destroyed while xdotool
        walks the window tree (a dialog just closed, the window manager's frame around it) ends
        the search with an X error and prints nothing: that says nothing of what is on the
        screen, and the search is made again. Taken as an empty list, a "before" list missed
        every window, and each window of the console was then "new"."""
        def complete():
            result = self.run("xdotool", "search", *criteria)
            if "X Error" not in result.stderr:
                return [result.stdout.split()]
            error = re.search(r"X Error of failed request:\s*(.*)", result.stderr)
            self.note(f"search {' '.join(criteria)} cut short: {error.group(1)}")
            return None
        return poll(f"a complete search for {' '.join(criteria)}", complete, EVENT_S)[0]

    def windows(self, program, besides=()):
        """The visible managed windows of a program, by the class Qt gives them; those whose
        ids are in `besides` are left out unlooked at (a poll for a new window looks at the
        new ones only)."""
        ids = self.search("--onlyvisible", "--classname", f"^{re.escape(program)}$")
        found = [self.info(wid) for wid in ids if wid not in besides]
        return [w for w in found if w and w["viewable"] and not w["override"]]

    def popups(self, pid):
        """The mapped pop-up windows (menus) of a process: its override-redirect windows. One
        search by the process id, not a look at every window of the screen: the checks poll
        this, and a property read per window took a second or more on a busy machine."""
        found = [self.info(wid) for wid in self.search("--onlyvisible", "--pid", str(pid))]
        return [w for w in found if w and w["viewable"] and w["override"]]

    def shot(self, name):
        path = os.path.join(self.out, name)
        self.run("import", "-window", "root", path, check=True)
        if path not in self.shots:
            self.shots.append(path)
        return path

    def pixels(self, shot, box):
        """The pixels of a rectangle (x, y, w, h) of a screenshot, as bytes to compare."""
        x, y, w, h = box
        return subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "rgb:-"],
                              capture_output=True, timeout=30, check=True).stdout

    def colours(self, shot, w):
        """How many colours a screenshot shows in a window's rectangle: text makes many."""
        crop = f"{w['w']}x{w['h']}+{w['x']}+{w['y']}"
        out = self.run("convert", shot, "-crop", crop, "+repage", "-format", "%k", "info:").stdout
        return int(out.strip() or 0)

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def expect_place(what, window, x, y, w, h):
    got = (window["x"], window["y"], window["w"], window["h"])
    if got != (x, y, w, h):
        raise Failure(f"{what} at {got[:2]} size {got[2]} x {got[3]}, "
                      f"not at {(x, y)} size {w} x {h}")
    log(f"{what} at ({x}, {y}), {w} x {h}")


def open_menu(desk, pid, what, items, action, place=None):
    """Does `action` and waits for a pop-up menu: it must be mapped and show its items."""
    action()
    menu = poll(f"{what} mapped", lambda: (desk.popups(pid) or [None])[0], EVENT_S)
    if place and (menu["x"], menu["y"]) != place:
        raise Failure(f"{what} at ({menu['x']}, {menu['y']}), not at {place}")
    shot = desk.shot(f"menu-{what.split()[0].lower()}.png")
    colours = desk.colours(shot, menu)
    # Its items, some 20 pixels high each, with text in them.
    if menu["h"] < 18 * items or colours < 5:
        raise Failure(f"{what} shows no items: {menu['w']} x {menu['h']}, {colours} colours")
    log(f"{what} mapped at ({menu['x']}, {menu['y']}), {menu['w']} x {menu['h']}")
    desk.run("xdotool", "key", "Escape")
    poll(f"{what} closed", lambda: not desk.popups(pid), EVENT_S)


def log_lines(site):
    """The lines of the console's log file, logfile.txt, without their stamps."""
    path = os.path.join(site, "logfile.txt")
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1") as f:
        return [line.rstrip("\r\n")[16:] for line in f]


def activity_lines(site, user, stamped=False):
    """The lines of the user's newest activity log, without their stamps unless `stamped`."""
    folder = os.path.join(site, "users", user)
    if not os.path.isdir(folder):
        return []
    files = [os.path.join(folder, name) for name in os.listdir(folder)]
    if not files:
        return []
    with open(max(files, key=os.path.getmtime), encoding="latin-1") as f:
        lines = [line.rstrip("\r\n") for line in f]
    return lines if stamped else [line.split("\t", 1)[-1].rstrip("\t") for line in lines]


def type_login(desk, window, login):
    # logged_in() waits for this box's window to be destroyed.
    desk.login_box = window["id"]
    desk.run("xdotool", "windowactivate", "--sync", window["id"])
    desk.run("xdotool", "type", "--delay", "30", login[0])
    desk.run("xdotool", "key", "Return")
    desk.run("xdotool", "type", "--delay", "30", login[1])
    desk.run("xdotool", "key", "Return")


def opens_nothing(desk, pid, program, what, point):
    """A click at `point` brings up no window and no menu of the console."""
    before = {w["id"] for w in desk.windows(program)}
    desk.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1")
    deadline = time.monotonic() + QUIET_S
    while time.monotonic() < deadline:
        new = desk.windows(program, before)
        if new or desk.popups(pid):
            desk.shot(f"opened-{what.lower()}.png")
            names = [w["name"] for w in new] or ["a menu"]
            raise Failure(f"{what} opened {names} although it must not (new: "
                          f"{[w['id'] for w in new]}, before: {sorted(before)})")
        time.sleep(0.2)
    log(f"{what} opens nothing")


def dialog(desk, program, name, timeout_s=None):
    return poll(f"\"{name}\" window",
                lambda: ([w for w in desk.windows(program) if w["name"].startswith(name)]
                         or [None])[0], timeout_s or EVENT_S)


def answer_alarm(desk, pid, program, site, unit):
    """As admin: an alarm raised at the unit is pending, listed and acknowledged."""
    unit.stdin.write(f"frame @V{SERVER_ROOM_ALARM:03d}\n".encode())
    unit.stdin.flush()
    # The alarm brings its map up; Pending lists it (a site with a map: OK takes it). The
    # console takes it in when its " On" event lands in the activity log: on a loaded machine
    # that is not within any fixed time.
    on = f"ALARM {SERVER_ROOM_ALARM} On"
    poll(f"\"{on}\" in admin's activity log",
         lambda: any(l.startswith(on) for l in activity_lines(site, "admin")), EVENT_S)
    # A click while the alarm's map is still being brought up is lost: it is given again until
    # the list shows.
    deadline = time.monotonic() + EVENT_S
    while True:
        desk.run("xdotool", "mousemove", str(PENDING[0]), str(PENDING[1]), "click", "1")
        try:
            listed = dialog(desk, program, "Active Al", 5)
            break
        except Failure:
            if time.monotonic() > deadline:
                desk.shot("no-active-alarms.png")
                raise
            log("Pending opened nothing yet; again")
    desk.shot("pending.png")
    # A double click on its first line is OK, taken only for a line that names a site.
    desk.run("xdotool", "mousemove", str(listed["x"] + 40), str(listed["y"] + 29), "click",
             "--repeat", "2", "--delay", "80", "1")
    poll("the active-alarm list closed by a double click on its first line",
         lambda: not [w for w in desk.windows(program) if w["id"] == listed["id"]], EVENT_S)
    log("Pending lists the alarm raised at the unit")
    # Its icon opens the alarm pop-up; OK acknowledges.
    desk.run("xdotool", "mousemove", str(SERVER_ROOM_ICON[0]), str(SERVER_ROOM_ICON[1]),
             "click", "1")
    try:
        popup = dialog(desk, program, "*ALARM*")
    except Failure:
        desk.shot("no-alarm-popup.png")
        raise
    desk.shot("alarm-popup.png")
    desk.run("xdotool", "windowactivate", "--sync", popup["id"])
    desk.run("xdotool", "key", "Return")
    poll("the alarm pop-up closed",
         lambda: not [w for w in desk.windows(program) if w["id"] == popup["id"]], EVENT_S)
    line = f"ALARM {SERVER_ROOM_ALARM} Acknowl."
    poll(f"\"{line}\" in admin's activity log",
         lambda: any(l.startswith(line) for l in activity_lines(site, "admin")), EVENT_S)
    log(f"the alarm acknowledged through the pop-up: \"{line}\" in the activity log")


def close_menus(desk, pid):
    for _ in range(4):
        if not desk.popups(pid):
            return
        desk.run("xdotool", "key", "Escape")
        time.sleep(0.2)
    poll("menus closed", lambda: not desk.popups(pid), EVENT_S)


def menu_from_keyboard(desk, pid, frame, keys, what):
    """Opens a menu of the menu bar from the keyboard: Alt, then `keys`. A menu bar still
    waiting for keys after the last menu closed takes that Alt as its end, and the keys go to
    the map: then a click on the status bar ends the wait and the keys go again."""
    for last in (False, True):
        desk.run("xdotool", "windowactivate", "--sync", frame["id"])
        desk.run("xdotool", "key", "alt")
        desk.run("xdotool", "key", *keys)
        try:
            return poll(what, lambda: desk.popups(pid), EVENT_S if last else 4)
        except Failure:
            if last:
                raise
        log(f"{what}: the menu bar was still waiting for keys; again")
        desk.run("xdotool", "key", "Escape")
        desk.run("xdotool", "mousemove", str(STATUS_BAR[0]), str(STATUS_BAR[1]), "click", "1")
    return None


def menu_bar_walk(desk, pid, program, frame, what, keys, allowed=()):
    """Opens a menu of the menu bar from the keyboard (Alt, then `keys`) and activates each of
    its enabled items in turn: no window opens but those whose names start with `allowed`
    (each is closed again)."""
    before = {w["id"] for w in desk.windows(program)}
    opened = set()
    for downs in range(MENU_WALK):
        menu_from_keyboard(desk, pid, frame, keys, f"{what} menu")
        if downs == 0:
            desk.shot(f"menubar-{what.lower().replace('.', '').replace(' ', '-')}.png")
        if downs:
            desk.run("xdotool", "key", *["Down"] * downs)
        desk.run("xdotool", "key", "Return")
        log(f"{what}: item {downs} chosen")
        deadline = time.monotonic() + MENU_QUIET_S
        new = []
        while time.monotonic() < deadline and not new:
            new = desk.windows(program, before)
            time.sleep(0.2)
        for window in new:
            if not (allowed and window["name"].startswith(allowed)):
                desk.shot(f"menubar-opened-{what.lower().replace('.', '')}.png")
                raise Failure(f"the menu bar's {what} menu opened \"{window['name']}\" for "
                              "oper")
            opened.add(window["name"])
            desk.run("xdotool", "windowactivate", "--sync", window["id"])
            desk.run("xdotool", "key", "Escape")
            poll(f"\"{window['name']}\" closed",
                 lambda: window["id"] not in {w["id"] for w in desk.windows(program)}, EVENT_S)
        close_menus(desk, pid)
        # A submenu closed by Escape leaves the menu bar waiting for keys, where the next Alt
        # would only leave it: a click on the status bar ends that.
        desk.run("xdotool", "mousemove", str(STATUS_BAR[0]), str(STATUS_BAR[1]), "click", "1")
    log(f"the menu bar's {what} menu opens no setup dialog for oper"
        + (f" (only {sorted(opened)})" if opened else ""))


def log_out(desk, pid, program, site, user):
    desk.run("xdotool", "mousemove", str(LOGIN[0]), str(LOGIN[1]), "click", "1")
    poll("the \"Log\" menu", lambda: desk.popups(pid), EVENT_S)
    desk.run("xdotool", "key", "Down", "Down", "Return")
    poll(f"\"Log Out\" in {user}'s activity log",
         lambda: (activity_lines(site, user) or [""])[-1] == "Log Out", EVENT_S)
    log(f"{user} logged out")


def display_and_sample_site(args, desk):
    """The desktop for the console and the sample site written; returns (drive root, site)."""
    desk.start_display()
    # The detector's leak report would only count the X libraries' caches kept to the end.
    desk.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"
    desk.env["QT_QPA_PLATFORM"] = "xcb"
    drives = os.path.join(desk.work, "drives")
    desk.run(args.sample_site, "--root", drives, check=True)
    return drives, os.path.join(drives, "c", "korvan32")


def start_console(args, desk, registry_lines=(), unit_args=()):
    """The sample site, the simulated unit on a pseudo-terminal and the console on them, up to
    its login box; `registry_lines` go to the console's registry store besides its own, and
    `unit_args` to the unit's command line. Returns (console, program, site, unit, login box)."""
    drives, site = display_and_sample_site(args, desk)
    link = os.path.join(desk.work, "interface-unit-port")
    registry = os.path.join(desk.work, "registry.txt")
    key = "Morvest - 32-bit Korvane\\\\Mor3"
    with open(registry, "w") as store:
        store.write("#MORREG 1\n")
        store.write(f"{key}\tSerialPorts\tCOM1\tstr\t{link}\n")
        store.write(f"{key}\tdatafile\tfullogfile\tstr\tYes\n")
        for line in registry_lines:
            store.write(line + "\n")
    desk.env["MOR_DRIVE_ROOT"] = drives
    desk.env["MOR_REGISTRY_FILE"] = registry
    desk.kept += [os.path.join(site, "logfile.txt"), os.path.join(site, "users"), registry]

    unit = desk.start([args.interface_unit, "--pty", "--link", link, *unit_args],
                      stdin=subprocess.PIPE,
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    poll("interface unit port", lambda: os.path.exists(link), 20)

    console_log = open(os.path.join(args.out, "console-output.txt"), "w")
    console = desk.start([args.console], cwd=site, stdout=console_log, stderr=subprocess.STDOUT)
    program = os.path.basename(args.console)
    log(f"console started ({console.pid})")

    box = poll("login box", lambda: login_box(desk, program), 90)
    return console, program, site, unit, box


def go_to_map(desk, link, what, area=MAP_VIEW):
    """Clicks the link icon at `link` (a screen point) and waits until the map view (`area` of
    the screen) shows something else: the map it leads to is up, and a click meant for that
    map cannot land on the one before."""
    name = what.lower().replace(" ", "-")
    before = desk.pixels(desk.shot(f"map-before-{name}.png"), area)
    desk.run("xdotool", "mousemove", str(link[0]), str(link[1]), "click", "1")
    poll(f"the {what} shown", lambda: desk.pixels(desk.shot(f"map-{name}.png"), area) != before,
         EVENT_S, step_s=0.3)
    log(f"the {what} shown")


def login_box(desk, program):
    small = [w for w in desk.windows(program) if w["w"] < 200]
    return small[0] if small else None


def logged_in_windows(desk, program):
    """The main frame and the top bar once the login box and the title window are gone."""
    shown = desk.windows(program)
    if any(w["w"] < 200 or w["h"] == 600 for w in shown):
        return None  # the login box or the title window still shows
    frames = [w for w in shown if w["name"] == "Korvane"]
    bars = [w for w in shown if w["h"] == 79]
    return (frames[0], bars[0]) if frames and bars else None


def logged_in(desk, program, site=None, user=None, timeout_s=EVENT_S):
    """Waits for what an operator waits for after a login and returns (main frame, top bar):
    the user's "Log In" in his activity log (when `user` is given), the login box answered
    last destroyed, the title window gone, the main frame and the top bar up, and then the
    console's windows as they stay: the same on every look for SETTLED_S, with no window of the
    screen made, mapped, unmapped or destroyed meanwhile. The console writes "Log In" and
    hides the login box as the password is taken, then reads the user's files and brings the
    map up, and only then, back in its event loop, destroys the box's window: seconds later on
    a busy machine. A window list taken in between is no "before" for what a later click
    opens: a search that met the box's window going ended empty."""
    state = {"shown": None, "since": 0.0}

    def settled():
        if user and f"Log In\t{user}" not in activity_lines(site, user):
            return None
        if desk.login_box and desk.run("xwininfo", "-id", desk.login_box).returncode == 0:
            return None  # hidden, but the login has not ended yet
        windows = logged_in_windows(desk, program)
        shown = sorted((w["id"], w["name"], w["x"], w["y"], w["w"], w["h"])
                       for w in desk.windows(program))
        now = time.monotonic()
        if not windows or shown != state["shown"] or desk.last_event > state["since"]:
            state["shown"], state["since"] = shown, now
            return None
        return windows if now - state["since"] >= SETTLED_S else None
    try:
        return poll(f"the console settled after {user or 'the'} login", settled, timeout_s)
    except Failure as failure:
        desk.shot("not-logged-in.png")
        shown = [(w["name"], w["x"], w["y"], w["w"], w["h"]) for w in desk.windows(program)]
        raise Failure(f"{failure}; windows: {shown}")


def smoke(args, desk):
    console, program, site, unit, box = start_console(args, desk)
    pid = console.pid
    desk.shot("login.png")
    expect_place("login box", box, 652, 505, 67, 40)
    type_login(desk, box, ADMIN)
    frame, bar = logged_in(desk, program)
    # The serial link opens right after the login.
    link_open = time.monotonic()
    desk.shot("console.png")
    expect_place("top bar", bar, 0, 0, 800, 79)
    expect_place("main frame", frame, 0, 40, 800, 560)

    open_menu(desk, pid, "Video menu of the View button", 8,
              lambda: desk.run("xdotool", "mousemove", "384", "37", "click", "1"), (350, 50))

    def menu_bar():
        desk.run("xdotool", "windowactivate", "--sync", frame["id"])
        desk.run("xdotool", "key", "alt")
        desk.run("xdotool", "key", "Return")
    open_menu(desk, pid, "Log menu of the menu bar", 2, menu_bar)
    desk.run("xdotool", "key", "Escape")

    def breach_box():
        return [w for w in desk.windows(program) if w["name"] == "Mor3"]
    while time.monotonic() - link_open < BREACH_WATCH_S and not breach_box():
        time.sleep(0.5)
    breach = breach_box()
    desk.shot("breach-watch.png")
    if breach:
        raise Failure("the \"Serial Link Breach!\" box came up although the unit keeps the "
                      "line alive")
    log("no breach box within 30 s")

    answer_alarm(desk, pid, program, site, unit)
    log_out(desk, pid, program, site, "admin")
    for what, point in (("Program", PROGRAM), ("Maps", MAPS), ("Events", EVENTS),
                        ("Pending", PENDING)):
        opens_nothing(desk, pid, program, what, point)
    desk.shot("logged-out.png")

    # The operator logs in with the login button: no programming for him.
    desk.run("xdotool", "mousemove", str(LOGIN[0]), str(LOGIN[1]), "click", "1")
    type_login(desk, poll("login box", lambda: login_box(desk, program), EVENT_S), OPERATOR)
    logged_in(desk, program, site, "oper")
    opens_nothing(desk, pid, program, "Program", PROGRAM)
    desk.shot("operator.png")
    # Nor through the menu bar, hidden under the top bar but there for the keyboard: "Pr. Chcs"
    # is its third menu, and "Dbl" (programming mode's menu on a site) its last, here on the
    # lobby camera he has just clicked.
    menu_bar_walk(desk, pid, program, frame, "Pr. Chcs", ["Right", "Right", "Return"],
                  OPERATOR_MENU_WINDOWS)
    desk.run("xdotool", "mousemove", str(LOBBY_CAMERA_ICON[0]), str(LOBBY_CAMERA_ICON[1]),
             "click", "1")
    time.sleep(0.5)
    menu_bar_walk(desk, pid, program, frame, "Dbl", ["Left", "Return"])

    # The window manager closes the main window while oper is logged in.
    close_by_window_manager(desk, frame, console, "the console", "not-closed.png")
    with open(os.path.join(site, "logfile.txt"), encoding="latin-1") as f:
        lines = [line.rstrip("\r\n")[16:] for line in f]
    missing = [line for line in SHUTDOWN_LINES if line not in lines]
    if missing:
        raise Failure(f"shutdown lines missing from the log: {missing}")
    log("closed by the window manager: exit 0, shutdown lines in the log")
    if (activity_lines(site, "oper") or [""])[-1] != "Log Out":
        raise Failure("closing while oper was logged in left no \"Log Out\" in his log")
    log("the close logged oper out first")
    unit.stdin.write(b"close\n")
    unit.stdin.close()
    unit.wait(timeout=10)


def run_on_desktop(args, prefix, body, before=None):
    """Runs body(args, desk) on a fresh desktop: SKIP without the tools, 0 passed, 1 failed.
    `before` runs once the screenshot folder exists, before the desktop starts."""
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        log(f"skipped: not installed: {' '.join(missing)}")
        return SKIP
    os.makedirs(args.out, exist_ok=True)
    if before:
        before()
    # The run's files, its home included, under the build's folder: a run killed on its timeout
    # leaves them there and nowhere else.
    with tempfile.TemporaryDirectory(prefix=prefix, dir=args.out) as work:
        desk = Desktop(work, args.out)
        try:
            body(args, desk)
            return 0
        except (Failure, subprocess.SubprocessError, OSError) as error:
            log(f"FAILED: {error}")
            desk.stop_all()
            keep_files(desk, os.path.join(args.out, "kept"))
            return 1
        finally:
            desk.stop_all()
            for path in desk.shots:
                log(f"screenshot {path}")


def keep_files(desk, folder):
    """Copies the run's logs (desk.kept) to `folder`, in place of an earlier run's."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for path in desk.kept:
        target = os.path.join(folder, os.path.basename(path))
        try:
            if os.path.isdir(path):
                shutil.copytree(path, target)
            elif os.path.exists(path):
                shutil.copy2(path, target)
        except OSError as error:
            log(f"not kept: {path}: {error}")
    log(f"the run's logs kept in {folder}")


def run_timed(args, prefix, body, shots=""):
    """run_on_desktop once the screenshots named shots*.png of an earlier run are gone; says
    how it went and how long it took."""
    def remove_old_shots():
        for old in os.listdir(args.out):
            if old.startswith(shots) and old.endswith(".png"):
                os.remove(os.path.join(args.out, old))

    started = time.monotonic()
    result = run_on_desktop(args, prefix, body, before=remove_old_shots)
    if result != SKIP:
        log(f"{'passed' if result == 0 else 'failed'} in {time.monotonic() - started:.0f} s")
    return result


def rerun_in_own_network(script, args):
    """Runs the script again in a network namespace of its own (a user namespace with just the
    loopback), where the units' fixed ports on 127.0.0.1 are its alone whatever else runs, and
    returns its exit code; None when already inside one or where none can be had (the script
    goes on on the machine's loopback). The script takes --in-namespace, which says it is in."""
    if args.in_namespace or not shutil.which("unshare") or not shutil.which("ip"):
        return None
    if subprocess.run(["unshare", "-rn", "true"], capture_output=True).returncode != 0:
        return None
    command = "ip link set lo up && exec \"$0\" \"$@\" --in-namespace"
    return subprocess.run(["unshare", "-rn", "sh", "-c", command, sys.executable,
                           os.path.abspath(script)] + sys.argv[1:]).returncode


def close_by_window_manager(desk, window, process, what, shot=None, timeout_s=30):
    """Closes `window` as a person does under openbox, by Alt+F4 once the window manager holds
    it as the active window, and expects `process` to end with 0. A process that stays says
    which window was active before the key and after it."""
    desk.run("xdotool", "windowactivate", "--sync", window["id"], check=True)

    def active():
        return desk.run("xdotool", "getactivewindow").stdout.strip()
    poll(f"window {window['id']} active", lambda: active() == window["id"], EVENT_S)
    desk.run("xdotool", "key", "alt+F4", check=True)
    try:
        expect_exit_zero(desk, process, what, "the window manager closed it", shot, timeout_s)
    except Failure as failure:
        raise Failure(f"{failure}; its window {window['id']} was the active one when Alt+F4 "
                      f"went, and the active window is now {active() or 'none'}")


def expect_exit_zero(desk, process, what, why, shot=None, timeout_s=30):
    """The process ends after `why`, with 0; a screenshot named `shot` when it stays."""
    try:
        code = process.wait(timeout=timeout_s)
    except subprocess.TimeoutExpired:
        if shot:
            desk.shot(shot)
        raise Failure(f"{what} did not end after {why}")
    if code != 0:
        raise Failure(f"{what} ended with {code}")


def console_arguments(doc):
    """The command line of a check of the console: the console, the sample-site writer, the
    simulated interface unit and the folder for the screenshots."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--console", required=True)
    parser.add_argument("--sample-site", required=True)
    parser.add_argument("--interface-unit", required=True)
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    return parser.parse_args()


def main():
    return run_timed(console_arguments(__doc__), "desktop-smoke-", smoke)


if __name__ == "__main__":
    sys.exit(main())
