#!/usr/bin/env python3
"""The sample run from a clone under a folder whose name is not ASCII ("josé", "caisse €").

On Xvfb (800 x 600) with openbox, scripts/run-console.sh runs from a copy of the scripts in
<folder>/clone, with this build's programs (MOR_PREBUILT), its drive root in <folder>/drives and
its run folder, settings store and COM1 link in the clone's build-run/, all below the folder:

  - the script starts the console and suggests no --force; with --capitals the site was copied
    in capitals before (KORVAN32/DATA/KOR.2ND), and the script finds it as the console does;
  - logged in as admin, an alarm raised at the simulated interface unit is acknowledged on the
    line: the unit records the console's acknowledge of its frame ("002+01~");
  - the alarm is pending, and acknowledged through its pop-up: "ALARM 2 Acknowl." lands in
    admin's activity log;
  - the window manager's close of the main window ends the console, and the script with 0.

Exits with 77 (CTest's skip) when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_run_console import output_of  # noqa: E402
from desktop_smoke import (ADMIN, EVENT_S, SERVER_ROOM_ALARM, Failure,  # noqa: E402
                           answer_alarm, close_by_window_manager, log, logged_in_windows,
                           login_box, poll, rerun_in_own_network, run_timed, type_login)

PROGRAM = "Mor3a_DX"
# The script writes a sixteen-camera sample recording before the console starts: on a busy
# machine the sanitized writer takes minutes.
START_TIMEOUT_S = 420
# The console's acknowledge of the unit's "@V002" frame: the point and V's code.
ACKNOWLEDGE = f"{SERVER_ROOM_ALARM:03d}+01~"


class UnitPipe:
    """The simulated unit's command pipe, where answer_alarm writes its frame."""

    def __init__(self, path):
        self.stdin = open(path, "wb")


def site_in_capitals(args, drives):
    """The sample site written, then copied in capitals as from another machine."""
    subprocess.run([args.sample_site, "--root", drives], check=True, capture_output=True,
                   timeout=120)
    site = os.path.join(drives, "c", "KORVAN32")
    os.rename(os.path.join(drives, "c", "korvan32"), site)
    os.rename(os.path.join(site, "data"), os.path.join(site, "DATA"))
    for name in ("kor.1st", "kor.2nd", "kor.3rd"):
        os.rename(os.path.join(site, "DATA", name), os.path.join(site, "DATA", name.upper()))
    return site


def accented_run(args, desk):
    top = os.path.join(desk.work, args.folder)
    clone = os.path.join(top, "clone")
    shutil.copytree(os.path.join(args.source, "scripts"), os.path.join(clone, "scripts"))
    drives = os.path.join(top, "drives")
    site = (site_in_capitals(args, drives) if args.capitals
            else os.path.join(drives, "c", "korvan32"))
    run = os.path.join(clone, "build-run")
    desk.kept += [os.path.join(site, "logfile.txt"), os.path.join(site, "users"),
                  os.path.join(run, "console-registry.txt"),
                  os.path.join(run, "interface-unit-record.txt")]
    desk.start_display()
    desk.env.update({
        "QT_QPA_PLATFORM": "xcb",
        "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
        "MOR_SKIP_INSTALL": "1",
        "MOR_PREBUILT": args.build,
        "MOR_DRIVE_ROOT": drives,
    })
    desk.env.pop("MOR_RUN_BUILD_DIR", None)
    printed = os.path.join(args.out, "run-console-output.txt")
    with open(printed, "w") as out:
        script = desk.start([os.path.join(clone, "scripts", "run-console.sh")], cwd=top,
                            stdout=out, stderr=subprocess.STDOUT)

    def box():
        if script.poll() is not None:
            raise Failure(f"run-console.sh ended ({script.returncode}): {output_of(printed)}")
        return login_box(desk, PROGRAM)
    login = poll("login box", box, START_TIMEOUT_S)
    if "--force" in output_of(printed):
        raise Failure(f"run-console.sh suggests --force: {output_of(printed)}")
    log(f"run-console.sh started the console from {clone}")
    type_login(desk, login, ADMIN)
    frame, _ = poll("console after the login", lambda: logged_in_windows(desk, PROGRAM), 60)

    unit = UnitPipe(os.path.join(run, "interface-unit-input"))
    record = os.path.join(run, "interface-unit-record.txt")
    try:
        answer_alarm(desk, None, PROGRAM, site, unit)
    finally:
        unit.stdin.close()
    poll(f"the console's acknowledge \"{ACKNOWLEDGE}\" at the unit",
         lambda: ACKNOWLEDGE in output_of(record), EVENT_S)
    log(f"the unit received the acknowledge {ACKNOWLEDGE}")
    close_by_window_manager(desk, frame, script, "run-console.sh", "accented-not-closed.png",
                            timeout_s=60)
    log("the console closed: run-console.sh ended with 0")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the top of the repository")
    parser.add_argument("--build", required=True, help="the build whose programs run")
    parser.add_argument("--sample-site", required=True, help="the sample-site program")
    parser.add_argument("--folder", required=True, help="the name of the folder to run under")
    parser.add_argument("--capitals", action="store_true",
                        help="the site copied in capitals before the run")
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    parser.add_argument("--in-namespace", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    # A network of our own: the sample recorder's port 1024 is then free whatever else runs.
    inside = rerun_in_own_network(__file__, args)
    if inside is not None:
        return inside
    return run_timed(args, "desktop-accented-", accented_run, "accented-")


if __name__ == "__main__":
    sys.exit(main())
