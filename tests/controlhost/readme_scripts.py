#!/usr/bin/env python3
"""The worked control-host scripts of docs/CONTROL.md (the README points there), run as they
stand there.

Reads the section "Hosting the reader control" of the document given and, for each of its "###"
examples with a script in turn, in a fresh folder: writes each ```control-host block to the file its first
line names ("# NAME"), then runs the ```sh blocks' lines in order, with "build-run/" standing
for this build. A recorder-unit line is what the README runs in a second terminal: it is
started in the background and ended after the example. Each example must:

  - run every control-host script with exit code 0 and no refused or failed line;
  - leave what its header promises: a screenshot whose cells show pictures (play, live), the
    recorder's disk-map request and the disk's blocks in the control's events before the disk
    view, and a clip that holds blocks of the disk one after another, as many as it says,
    from the entry of the disk map where the script put play (Custom 1); the search's results
    read back.

Runs in a network namespace of its own where one can be had (the README's recorder listens on
127.0.0.1 port 1024); without one, on the machine's loopback.
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from desktop_smoke import rerun_in_own_network  # noqa: E402

SECTION = "## Hosting the reader control"
BLOCK_MB = 2 * 1024 * 1024
FAILURES = re.compile(r"(: error \d+|failed|unknown command|^no control|no window|needs |"
                      r"is no value|what is)")


class Failure(Exception):
    pass


def examples(readme):
    """[(title, [(kind, text)])] of the section, each example's fenced blocks in order."""
    with open(readme) as f:
        text = f.read()
    start = text.find("\n" + SECTION + "\n")
    if start < 0:
        raise Failure(f"{readme} has no section \"{SECTION}\"")
    section = text[start + len(SECTION) + 2:]
    end = re.search(r"^## ", section, re.MULTILINE)
    section = section[:end.start()] if end else section
    found = []
    for part in re.split(r"^### ", section, flags=re.MULTILINE)[1:]:
        title = part.splitlines()[0].strip()
        blocks = re.findall(r"^```(\S+)\n(.*?)^```$", part, re.MULTILINE | re.DOTALL)
        # A subsection without a script is prose for the container's developer.
        if any(kind == "control-host" for kind, _ in blocks):
            found.append((title, blocks))
    if len(found) < 4:
        raise Failure(f"the section holds {len(found)} examples, not four")
    return found


def colours(shot, x, y, w, h):
    out = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-format",
                          "%k", "info:"], capture_output=True, text=True).stdout
    return int(out.strip() or 0)


def expect_pictures(output, shot):
    """Each cell the host printed shows a picture in the screenshot (an empty cell is flat)."""
    cells = [tuple(int(v) for v in m.groups()) for m in
             re.finditer(r"^cell \d+ camera -?\d+ at (\d+) (\d+) (\d+) (\d+)", output, re.M)]
    if not cells:
        raise Failure("the script printed no cells")
    if not os.path.exists(shot):
        raise Failure(f"no screenshot {shot}")
    if not shutil.which("convert"):
        print("readme-scripts: ImageMagick is not installed: the pictures are not looked at")
        return
    counts = [colours(shot, *cell) for cell in cells]
    if not all(count > 20 for count in counts):
        raise Failure(f"not every cell of {os.path.basename(shot)} shows a picture: colours "
                      f"{counts}")
    print(f"readme-scripts: {len(cells)} cells with pictures in {os.path.basename(shot)}")


def run_example(title, blocks, build, work, env, shared_network):
    print(f"readme-scripts: == {title}")
    scripts = {}
    for kind, text in blocks:
        if kind == "control-host":
            first = text.splitlines()[0]
            if not first.startswith("# "):
                raise Failure(f"{title}: a script that names no file: {first}")
            name = first[2:].split(":")[0].strip()
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
            scripts[name] = text
    background = []
    outputs = {}
    try:
        for kind, text in blocks:
            if kind != "sh":
                continue
            for line in text.splitlines():
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                words = [w.replace("build-run/", build + "/", 1) if w.startswith("build-run/")
                         else w for w in shlex.split(line)]
                program = os.path.basename(words[0])
                print(f"readme-scripts: $ {line}")
                if program == "recorder-unit":
                    if shared_network:
                        # On the machine's own network the recorder would answer every
                        # discovery question there: no example asks one.
                        words.append("--no-discovery")
                    log = open(os.path.join(work, "recorder-unit.log"), "w")
                    unit = subprocess.Popen(words, cwd=work, env=env, stdin=subprocess.PIPE,
                                            stdout=log, stderr=subprocess.STDOUT)
                    background.append(unit)
                    deadline = time.monotonic() + 30
                    while "listening" not in open(log.name).read():
                        if unit.poll() is not None or time.monotonic() > deadline:
                            raise Failure(f"{title}: the recorder did not listen: "
                                          f"{open(log.name).read()}")
                        time.sleep(0.1)
                    continue
                done = subprocess.run(words, cwd=work, env=env, capture_output=True, text=True,
                                      timeout=240)
                output = done.stdout + done.stderr
                if done.returncode != 0:
                    raise Failure(f"{title}: \"{line}\" ended with {done.returncode}: {output}")
                if program == "control-host":
                    bad = [l for l in done.stdout.splitlines() if FAILURES.search(l)]
                    if bad:
                        raise Failure(f"{title}: the script said {bad}:\n{output}")
                    outputs[words[-1]] = done.stdout
        if set(outputs) != set(scripts):
            raise Failure(f"{title}: scripts {sorted(scripts)} but runs of {sorted(outputs)}")
        return outputs
    finally:
        for unit in background:
            # The end of its input does not end the unit: SIGTERM does.
            unit.stdin.close()
            unit.terminate()
            try:
                unit.wait(timeout=10)
            except subprocess.TimeoutExpired:
                unit.kill()
                unit.wait()


def expect_search_results(output):
    """The recorder's page came: results there, the first read back, play moved to another."""
    for expected in (r"^v\.Search_Results_Are_Available = (True|-1|1)$",
                     r'^v\.Search_Get_Result\(0\) = "1 \* .*VOID',
                     r"^v\.Search_Go_To_Result_Number\(1\) = "):
        if not re.search(expected, output, re.M):
            raise Failure(f"the search printed no line like {expected}:\n{output}")
    print("readme-scripts: the search's results came and were read")


def check(index, outputs, work):
    """What each example shows, by its place in the section."""
    output = "\n".join(outputs.values())
    shots = [os.path.join(work, m) for m in re.findall(r"^screenshot (\S+)$", output, re.M)]
    if index in (0, 1):
        for shot in shots:
            expect_pictures(output, shot)
        if not shots:
            raise Failure("the script took no screenshot")
        return
    if index == 3:
        expect_search_results(output)
        return
    # The map asked for in playback mode, before the clip's first block: not by the clip.
    requests = open(os.path.join(work, "recorder-unit.log")).read()
    disk_map = requests.find("request FF FF 00 00")
    if disk_map < 0 or not 0 <= disk_map < requests.find("request FF FF 01 67"):
        raise Failure(f"no disk-map request reached the recorder before the clip: "
                      f"{requests[:2000]}")
    table = output.find("event v.New2MBBlockLoaded(0, 0, 2)")
    if not 0 <= table < output.find("v.Custom(151, 0, 0) = 0"):
        raise Failure(f"the disk view came up before the disk's three blocks:\n{output}")
    clips = re.findall(r'^v\.Open_Record_File_60D\("([^"]+)", False\) = 0$', output, re.M)
    count = re.search(r"^event v\.RecordingStopped60D\((\d+)\)$", output, re.M)
    if not clips or not count:
        raise Failure(f"no range exported as a clip:\n{output}")
    with open(os.path.join(work, clips[0]), "rb") as f:
        saved = f.read()
    with open(os.path.join(work, "rec", "sample.raw"), "rb") as f:
        disk = f.read()
    # From where play stood: some blocks of the disk one after another, as many as it says.
    blocks = int(count.group(1))
    starts = [first for first in range(len(disk) // BLOCK_MB)
              if disk[first * BLOCK_MB:(first + blocks) * BLOCK_MB] == saved]
    if blocks < 1 or len(saved) != blocks * BLOCK_MB or not starts:
        raise Failure(f"the clip's {len(saved)} bytes are not {blocks} blocks of the disk")
    # Where the script put play (Custom 1, an entry of the disk map, which lists the recorder's
    # blocks in the file's order), the clip starts, as long as asked or up to the disk's end.
    entry = re.search(r"^v\.Custom\(1, (\d+), 0\) = 0$", output, re.M)
    asked = re.search(r"^v\.Start_Recording_60D\((\d+), False\) = 0$", output, re.M)
    if entry:
        first = int(entry.group(1))
        left = len(disk) // BLOCK_MB - first
        wanted = min(int(asked.group(1)), left) if asked and int(asked.group(1)) else left
        if starts != [first] or blocks != wanted:
            raise Failure(f"play was put at entry {first}, but the clip holds {blocks} blocks "
                          f"from block {starts[0]}, not {wanted} from {first}")
    print(f"readme-scripts: the disk map came, and the clip holds {blocks} blocks of the disk "
          f"from block {starts[0]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--readme", required=True, help="the document that holds the section")
    parser.add_argument("--build", required=True, help="the build standing for build-run/")
    parser.add_argument("--in-namespace", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()

    inside = rerun_in_own_network(__file__, args)
    if inside is not None:
        return inside
    try:
        for index, (title, blocks) in enumerate(examples(args.readme)):
            with tempfile.TemporaryDirectory(prefix="readme-scripts-") as work:
                env = dict(os.environ)
                env["MOR_DRIVE_ROOT"] = os.path.join(work, "drives")
                env["MOR_REGISTRY_FILE"] = os.path.join(work, "registry.txt")
                env.pop("DISPLAY", None)
                env.pop("QT_QPA_PLATFORM", None)
                outputs = run_example(title, blocks, os.path.abspath(args.build), work, env,
                                      shared_network=not args.in_namespace)
                check(index, outputs, work)
    except (Failure, OSError, subprocess.SubprocessError) as error:
        print(f"readme-scripts: FAILED: {error}")
        return 1
    print("readme-scripts: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
