#!/usr/bin/env python3
"""The sample run as a newcomer starts it: scripts/run-console.sh on a real X display.

On Xvfb (800 x 600) with openbox, in a network namespace of its own where one can be had (the
sample recorder's port 1024 on 127.0.0.1 is then ours alone), the script runs as the README
says, except that it takes the programs of this build (MOR_PREBUILT) instead of building its
own and installs nothing, and its run folder's name holds a blank and a quote:

  - it says where the simulated recorder for the sample's recorder listens and how to stop it;
  - logged in as admin, on the ground floor, a click on the recorder icon maps the window that
    names the sample recorder, "Vorn Main Vorn, IP Address 127.0.0.1";
  - each of its sixteen cells shows a picture (many colours, where an empty cell shows its blue
    and a digit), seen in a screenshot from outside the process, which is kept;
  - the unit's commands the script prints, run by a shell as printed, raise alarm 1 and end it
    ("ALARM 1 On", "ALARM 1 Off" in admin's activity log);
  - the recorder stopped first as the script says (echo quit to its pipe), the window manager's
    close of the main window ends the console, the script ends with 0 and says that the
    simulated recorder has ended, and nothing listens on the port any more;
  - started outside a login session (no XDG_RUNTIME_DIR) on a settings store it writes itself,
    nothing in what the run printed is a warning: no store open to others, no runtime folder
    missing, no write to a unit that had ended.

With --ctrl-c, the run on a machine with no display as the README gives it, `MOR_XVFB=1
scripts/run-console.sh` in a terminal, ended there by Ctrl-C: the script runs without DISPLAY,
in a process group of its own as a shell starts a job:

  - it names the virtual display it started, and the console's login box shows there;
  - the command it prints for that display works as printed, and the display lets in no
    client without the cookie that command names, nor one with another cookie;
  - logged in as admin, SIGINT to the script's process group (what the terminal's Ctrl-C sends)
    ends the console through its shutdown: "Log Out" in admin's activity log, the script ends
    with 0, and nothing it printed is an X error (the virtual server outlived the console) or
    one of the warnings above;
  - the virtual X server has ended with the script: its display answers no more.

Exits with 77 (CTest's skip) when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_recorder import (GROUND_FLOOR_LINK, RECORDER_ICON, RECORDER_WINDOW,  # noqa: E402
                              on_screen, part_colours, pictures_shown)
from desktop_smoke import (ADMIN, EVENT_S, Failure, activity_lines,  # noqa: E402
                           close_by_window_manager, go_to_map, log, logged_in, login_box, poll,
                           rerun_in_own_network, run_timed, type_login)

PROGRAM = "Mor3a_DX"
RECORDER_PORT = ("127.0.0.1", 1024)
LISTENS = "run-console: the simulated recorder for the sample's recorder \"Main Vorn\" listens on"
ENDED = "run-console: the simulated recorder has ended"
HOW_TO_STOP = "  echo quit >"
# The run's folder of the sample run: a blank and a quote in its name, which the commands the
# script prints must carry to a shell as they are.
RUN_FOLDER = "run d'essai"
# The commands it prints for the simulated unit, and what each brings to admin's activity log.
UNIT_COMMANDS = (("echo 'frame @V001' >", "ALARM 1 On"), ("echo 'frame @W001' >", "ALARM 1 Off"))
# The sanitized sample-recording writes sixteen cameras in half a minute on a busy machine, in
# over three beside a busy process on every core and more.
START_TIMEOUT_S = 360
VIRTUAL_DISPLAY = re.compile(
    r"^run-console: the console's display is the virtual X server (:\d+)", re.MULTILINE)
# The command it prints for a program of the user's own on that display.
DISPLAY_COMMAND = re.compile(r"^  (DISPLAY=:\d+ XAUTHORITY=.* xwininfo -root -tree    # .*)$",
                             re.MULTILINE)
# What Qt and Xlib print when the X server goes away under a program.
X_ERRORS = ("X11", "XIO", "xcb")


def output_of(path):
    if not os.path.exists(path):
        return ""
    with open(path, errors="replace") as f:
        return f.read()


def port_open():
    with socket.socket() as probe:
        probe.settimeout(1)
        return probe.connect_ex(RECORDER_PORT) == 0


def printed_command(said, start):
    """The rest of the first printed line holding `start`, from `start` on: a command as the
    script prints it, what it does after "#" and all, to be run as a person pastes it."""
    if start not in said:
        raise Failure(f"run-console.sh printed no \"{start}...\": {said}")
    return said[said.index(start):].splitlines()[0]


def run_as_printed(command):
    """A printed command run by a shell, as pasted into one."""
    result = subprocess.run(["sh", "-c", command], capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise Failure(f"the printed command {command} ended with {result.returncode}: "
                      f"{result.stderr}")


def start_script(args, desk, printed, **popen):
    """run-console.sh with this build's programs, installing nothing, its output to `printed`;
    as ssh or a service starts it: no login session's runtime folder."""
    desk.env.update({
        "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
        "MOR_SKIP_INSTALL": "1",
        "MOR_PREBUILT": args.build,
        "MOR_RUN_BUILD_DIR": os.path.join(desk.work, RUN_FOLDER),
        "MOR_DRIVE_ROOT": os.path.join(desk.work, "drives"),
    })
    desk.env.pop("XDG_RUNTIME_DIR", None)
    with open(printed, "w") as out:
        return desk.start([os.path.join(args.source, "scripts", "run-console.sh")],
                          cwd=desk.work, stdout=out, stderr=subprocess.STDOUT, **popen)


def until_script_says(script, printed, what, found):
    """Polls the script's output for found(output); fails at once when the script has ended."""
    def check():
        if script.poll() is not None:
            raise Failure(f"run-console.sh ended ({script.returncode}): {output_of(printed)}")
        return found(output_of(printed))
    return poll(what, check, START_TIMEOUT_S)


def expect_no_warning(said):
    for warning in ("open to other users", "XDG_RUNTIME_DIR", "Broken pipe", "write error"):
        if warning in said:
            raise Failure(f"the run printed \"{warning}\": {said}")


def sample_run(args, desk):
    desk.start_display()
    desk.env["QT_QPA_PLATFORM"] = "xcb"
    printed = os.path.join(args.out, "run-console-output.txt")
    script = start_script(args, desk, printed)
    until_script_says(script, printed, "the simulated recorder's address and stop command",
                      lambda said: LISTENS in said and HOW_TO_STOP in said)
    told = output_of(printed)
    if "127.0.0.1:1024" not in told or HOW_TO_STOP not in told:
        raise Failure(f"run-console.sh does not say where the recorder listens and how to stop "
                      f"it: {told}")
    log("run-console.sh says where the simulated recorder listens and how to stop it")

    box = poll("login box", lambda: login_box(desk, PROGRAM), 90)
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, PROGRAM)
    go_to_map(desk, on_screen(GROUND_FLOOR_LINK), "ground floor")
    desk.run("xdotool", "mousemove", *on_screen(RECORDER_ICON), "click", "1")
    try:
        window = poll(f"\"{RECORDER_WINDOW}\" window",
                      lambda: ([w for w in desk.windows(PROGRAM) if w["name"] == RECORDER_WINDOW]
                               or [None])[0], 60)
    except Failure as failure:
        desk.shot("run-console-no-window.png")
        raise Failure(f"{failure}; windows: {[w['name'] for w in desk.windows(PROGRAM)]}")
    log(f"the window names the sample recorder: \"{window['name']}\"")
    try:
        poll("a picture in each of the sixteen cells",
             lambda: pictures_shown(desk, window, desk.shot("run-console-recorder.png")), 90,
             step_s=1)
    except Failure as failure:
        shot = os.path.join(args.out, "run-console-recorder.png")
        raise Failure(f"{failure}; colours by cell: {part_colours(desk, window, shot)}; "
                      f"the recorder's log: {output_of(os.path.join(desk.work, RUN_FOLDER, 'recorder-unit.log'))[:2000]}")
    shot = os.path.join(args.out, "run-console-recorder.png")
    log(f"pictures in all sixteen cells; colours by cell: {part_colours(desk, window, shot)}")

    # The unit's commands as the script prints them, pasted into a shell, reach the unit.
    site = os.path.join(desk.work, "drives", "c", "korvan32")
    for start, event in UNIT_COMMANDS:
        command = printed_command(told, start)
        run_as_printed(command)
        poll(f"\"{event}\" in admin's activity log after {command}",
             lambda e=event: any(l.startswith(e) for l in activity_lines(site, ADMIN[0])),
             EVENT_S)
        log(f"the printed {command} reached the unit: \"{event}\"")
    # The recorder stopped as the script told, before the console ends.
    run_as_printed(printed_command(told, "echo quit >"))
    poll("the recorder's end", lambda: not port_open(), 30)
    log("the simulated recorder ended on \"echo quit\" to its pipe, as printed")

    # The window manager closes the main window: the console, then the script and its units end.
    close_by_window_manager(desk, frame, script, "run-console.sh", "run-console-not-closed.png",
                            timeout_s=60)
    if ENDED not in output_of(printed):
        raise Failure(f"run-console.sh did not end the simulated recorder: {output_of(printed)}")
    if port_open():
        raise Failure("something still listens on the recorder's port after the run")
    expect_no_warning(output_of(printed))
    log("the console closed: run-console.sh ended with 0 and the simulated recorder with it")


def log_in_without_window_manager(desk, box):
    """No window manager gives the focus: the pointer over the box gives it the keys."""
    centre = (box["x"] + box["w"] // 2, box["y"] + box["h"] // 2)
    desk.run("xdotool", "mousemove", *map(str, centre), "click", "1", check=True)
    desk.run("xdotool", "type", "--delay", "30", ADMIN[0], check=True)
    desk.run("xdotool", "key", "Return", check=True)
    desk.run("xdotool", "type", "--delay", "30", ADMIN[1], check=True)
    desk.run("xdotool", "key", "Return", check=True)


def ctrl_c_run(args, desk):
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        desk.env.pop(name, None)
    desk.env["MOR_XVFB"] = "1"
    printed = os.path.join(args.out, "run-console-ctrl-c-output.txt")
    # A process group of its own, as a shell starts a job: the group Ctrl-C is sent to.
    script = start_script(args, desk, printed, start_new_session=True)
    try:
        def display_named(said):
            match = VIRTUAL_DISPLAY.search(said)
            return match.group(1) if match else None
        display = until_script_says(script, printed, "virtual display named by run-console.sh",
                                    display_named)
        desk.env["DISPLAY"] = display
        log(f"run-console.sh started the virtual display {display}")
        # The command it prints reaches the display; the cookie it names is the only way in.
        command = poll("the command for the virtual display", lambda: DISPLAY_COMMAND.search(
            output_of(printed)), 30).group(1)
        run_as_printed(command)
        # A copy of the cookie: the script removes its file as it ends.
        cookie = os.path.join(desk.work, "display-cookie")
        shutil.copy(shlex.split(command)[1].split("=", 1)[1], cookie)
        desk.env["XAUTHORITY"] = cookie
        desk.expect_cookie_required()

        box = poll("login box", lambda: login_box(desk, PROGRAM), 90)
        log_in_without_window_manager(desk, box)
        logged_in(desk, PROGRAM)
        log("logged in as admin")

        os.killpg(script.pid, signal.SIGINT)
        try:
            code = script.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure(f"run-console.sh did not end after Ctrl-C: {output_of(printed)}")
    finally:
        if script.poll() is None:
            os.killpg(script.pid, signal.SIGTERM)
            script.wait(timeout=30)
    said = output_of(printed)
    if code != 0:
        raise Failure(f"run-console.sh ended with {code} after Ctrl-C: {said}")
    errors = [line for line in said.splitlines() if any(word in line for word in X_ERRORS)]
    if errors:
        raise Failure(f"the run printed X errors: {errors}")
    expect_no_warning(said)
    site = os.path.join(desk.work, "drives", "c", "korvan32")
    if "Log Out" not in activity_lines(site, ADMIN[0]):
        raise Failure(f"no \"Log Out\" in admin's activity log: {activity_lines(site, ADMIN[0])}")
    log("Ctrl-C ended the console through its shutdown; run-console.sh ended with 0")
    if desk.run("xdpyinfo", "-display", display).returncode == 0:
        raise Failure(f"the virtual display {display} still answers after the run")
    log(f"the virtual display {display} ended with the run")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the top of the repository")
    parser.add_argument("--build", required=True, help="the build whose programs run")
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    parser.add_argument("--ctrl-c", action="store_true",
                        help="the run on its own virtual display, ended by Ctrl-C")
    parser.add_argument("--in-namespace", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()

    # A network of our own: port 1024 on the loopback is then free whatever else runs.
    inside = rerun_in_own_network(__file__, args)
    if inside is not None:
        return inside

    if args.ctrl_c:
        return run_timed(args, "desktop-run-console-ctrl-c-", ctrl_c_run, "run-console-ctrl-c-")
    return run_timed(args, "desktop-run-console-", sample_run, "run-console-")


if __name__ == "__main__":
    sys.exit(main())
