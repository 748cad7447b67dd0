#!/usr/bin/env python3
"""The sample run as a newcomer starts it: scripts/run-console.sh on a real X display.

On Xvfb (800 x 600) with openbox, in a network namespace of its own where one can be had (the
sample recorder's port 1024 on 127.0.0.1 is then ours alone), the script runs as the README
says, except that it takes the programs of this build (MOR_PREBUILT) instead of building its
own and installs nothing:

  - it says where the simulated recorder for the sample's recorder listens and how to stop it;
  - logged in as admin, on the ground floor, a click on the recorder icon maps the window that
    names the sample recorder, "Vorn Main Vorn, IP Address 127.0.0.1";
  - each of its sixteen cells shows a picture (many colours, where an empty cell shows its blue
    and a digit), seen in a screenshot from outside the process, which is kept;
  - the recorder stopped first as the script says (echo quit to its pipe), the window manager's
    close of the main window ends the console, the script ends with 0 and says that the
    simulated recorder has ended, and nothing listens on the port any more;
  - started outside a login session (no XDG_RUNTIME_DIR) on a settings store it writes itself,
    nothing in what the run printed is a warning: no store open to others, no runtime folder
    missing, no write to a unit that had ended.

Exits with 77 (CTest's skip) when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import argparse
import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_recorder import (GROUND_FLOOR_LINK, RECORDER_ICON, RECORDER_WINDOW,  # noqa: E402
                              on_screen, part_colours, pictures_shown)
from desktop_smoke import (ADMIN, Failure, close_by_window_manager, log,  # noqa: E402
                           logged_in_windows, login_box, poll, rerun_in_own_network, run_timed,
                           type_login)

PROGRAM = "Mor3a_DX"
RECORDER_PORT = ("127.0.0.1", 1024)
LISTENS = "run-console: the simulated recorder for the sample's recorder \"Main Vorn\" listens on"
ENDED = "run-console: the simulated recorder has ended"
HOW_TO_STOP = "to stop it before: echo quit >"
# The sanitized sample-recording writes sixteen cameras in half a minute on a busy machine.
START_TIMEOUT_S = 180


def output_of(path):
    if not os.path.exists(path):
        return ""
    with open(path, errors="replace") as f:
        return f.read()


def port_open():
    with socket.socket() as probe:
        probe.settimeout(1)
        return probe.connect_ex(RECORDER_PORT) == 0


def sample_run(args, desk):
    desk.start_display()
    desk.env.update({
        "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
        "QT_QPA_PLATFORM": "xcb",
        "MOR_SKIP_INSTALL": "1",
        "MOR_PREBUILT": args.build,
        "MOR_RUN_BUILD_DIR": os.path.join(desk.work, "run"),
        "MOR_DRIVE_ROOT": os.path.join(desk.work, "drives"),
    })
    # As ssh or a service starts it: no login session's runtime folder.
    desk.env.pop("XDG_RUNTIME_DIR", None)
    printed = os.path.join(args.out, "run-console-output.txt")
    with open(printed, "w") as out:
        script = desk.start([os.path.join(args.source, "scripts", "run-console.sh")],
                            cwd=desk.work, stdout=out, stderr=subprocess.STDOUT)

    def recorder_told():
        if script.poll() is not None:
            raise Failure(f"run-console.sh ended ({script.returncode}): {output_of(printed)}")
        return LISTENS in output_of(printed)
    poll("the simulated recorder's address from run-console.sh", recorder_told, START_TIMEOUT_S)
    told = output_of(printed)
    if "127.0.0.1:1024" not in told or HOW_TO_STOP not in told:
        raise Failure(f"run-console.sh does not say where the recorder listens and how to stop "
                      f"it: {told}")
    log("run-console.sh says where the simulated recorder listens and how to stop it")

    box = poll("login box", lambda: login_box(desk, PROGRAM), 90)
    type_login(desk, box, ADMIN)
    poll("console after the login", lambda: logged_in_windows(desk, PROGRAM), 60)
    frame = logged_in_windows(desk, PROGRAM)[0]
    desk.run("xdotool", "mousemove", *on_screen(GROUND_FLOOR_LINK), "click", "1")
    time.sleep(1)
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
                      f"the recorder's log: {output_of(os.path.join(desk.work, 'run', 'recorder-unit.log'))[:2000]}")
    shot = os.path.join(args.out, "run-console-recorder.png")
    log(f"pictures in all sixteen cells; colours by cell: {part_colours(desk, window, shot)}")

    # The recorder stopped as the script told, before the console ends.
    told_stop = told[told.index(HOW_TO_STOP):].splitlines()[0]
    subprocess.run(["sh", "-c", told_stop[told_stop.index("echo quit"):]], check=True,
                   timeout=30)
    poll("the recorder's end", lambda: not port_open(), 30)
    log("the simulated recorder ended on \"echo quit\" to its pipe")

    # The window manager closes the main window: the console, then the script and its units end.
    close_by_window_manager(desk, frame, script, "run-console.sh", "run-console-not-closed.png",
                            timeout_s=60)
    if ENDED not in output_of(printed):
        raise Failure(f"run-console.sh did not end the simulated recorder: {output_of(printed)}")
    if port_open():
        raise Failure("something still listens on the recorder's port after the run")
    said = output_of(printed)
    for warning in ("open to other users", "XDG_RUNTIME_DIR", "Broken pipe", "write error"):
        if warning in said:
            raise Failure(f"the run printed \"{warning}\": {said}")
    log("the console closed: run-console.sh ended with 0 and the simulated recorder with it")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the top of the repository")
    parser.add_argument("--build", required=True, help="the build whose programs run")
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    parser.add_argument("--in-namespace", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()

    # A network of our own: port 1024 on the loopback is then free whatever else runs.
    inside = rerun_in_own_network(__file__, args)
    if inside is not None:
        return inside

    return run_timed(args, "desktop-run-console-", sample_run, "run-console-")


if __name__ == "__main__":
    sys.exit(main())
