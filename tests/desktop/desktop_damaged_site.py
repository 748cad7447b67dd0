#!/usr/bin/env python3
"""A site file the console cannot read, seen from outside the process.

On Xvfb (800 x 600) with openbox, the sample site with its map file (kor.2nd) cut short, and
Mor3a_DX started on it:

  - the message that the file cannot be read comes up, and no title window stands behind it
    waiting for a login that cannot come;
  - after OK (Return) the console ends with exit code 3 (the site's data files could not be
    read), and no title window shows on the way.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_smoke import (EVENT_S, Failure, display_and_sample_site, log, poll,  # noqa: E402
                           run_timed)

EXIT_SITE_NOT_READ = 3
# The title window covers the whole screen.
SCREEN_HEIGHT = 600
# The message box of the console bears the program's title.
BOX_NAME = "Mor3"


def title_windows(desk, program):
    return [w for w in desk.windows(program) if w["h"] == SCREEN_HEIGHT]


def damaged_site(args, desk):
    drives, site = display_and_sample_site(args, desk)
    map_file = os.path.join(site, "data", "kor.2nd")
    os.truncate(map_file, os.path.getsize(map_file) // 2)
    registry = os.path.join(desk.work, "registry.txt")
    key = "Morvest - 32-bit Korvane\\\\Mor3"
    with open(os.open(registry, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as store:
        store.write("#MORREG 1\n")
        store.write(f"{key}\tSerialPorts\tCOM1\tstr\t{os.path.join(desk.work, 'no-port')}\n")
        store.write(f"{key}\tdatafile\tfullogfile\tstr\tYes\n")
    desk.env["MOR_DRIVE_ROOT"] = drives
    desk.env["MOR_REGISTRY_FILE"] = registry

    with open(os.path.join(args.out, "console-output.txt"), "w") as output:
        console = desk.start([args.console], cwd=site, stdout=output, stderr=subprocess.STDOUT)
    program = os.path.basename(args.console)
    log(f"console started ({console.pid}) on a site whose kor.2nd is cut short")

    box = poll("message box", lambda: ([w for w in desk.windows(program)
                                        if w["name"] == BOX_NAME] or [None])[0], 90)
    desk.shot("cannot-read.png")
    if title_windows(desk, program):
        raise Failure("the title window stands behind the message")
    log(f"the message box shows at ({box['x']}, {box['y']}), {box['w']} x {box['h']}, "
        "no title window behind it")

    desk.run("xdotool", "windowactivate", "--sync", box["id"])
    desk.run("xdotool", "key", "Return")
    deadline = time.monotonic() + EVENT_S
    while console.poll() is None:
        if title_windows(desk, program):
            desk.shot("title-window.png")
            raise Failure("after OK the title window came up instead of the console ending")
        if time.monotonic() > deadline:
            desk.shot("still-running.png")
            raise Failure(f"the console did not end within {EVENT_S} s of OK")
        time.sleep(0.2)
    desk.shot("ended.png")
    if console.returncode != EXIT_SITE_NOT_READ:
        raise Failure(f"the console ended with {console.returncode}, not {EXIT_SITE_NOT_READ}")
    log(f"after OK the console ended with {EXIT_SITE_NOT_READ}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--console", required=True)
    parser.add_argument("--sample-site", required=True)
    parser.add_argument("--out", required=True, help="folder for the screenshots")
    return run_timed(parser.parse_args(), "desktop-damaged-site-", damaged_site)


if __name__ == "__main__":
    sys.exit(main())
