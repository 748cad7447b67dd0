#!/usr/bin/env python3
"""The commands scripts/run-console.sh prints, pasted whole into a shell as printed.

The printing lies in scripts/run-console-lines.sh, which run-console.sh sources; here it prints
for a run folder whose name holds blanks, accents, quotes, "$", "#", backquotes and parentheses.
Every printed line that starts with two blanks is one command: each one, description and all,
passes `bash -n`, and runs in `sh -c`, in `bash -c` and in an interactive bash reading it as
typed, from another folder, doing what it says:

  - the five alarm commands are the README's "Raising an alarm" block, with its comments, the
    pipe's path quoted: each writes its frame line, and only it, into a real named pipe;
  - the unit's "--help" runs the unit's program;
  - "echo quit" reaches the recorder's pipe;
  - the display commands run xwininfo and import with that display and cookie file.

The run-console.sh itself still parses with the file it sources.
"""

import argparse
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import threading

RUN_FOLDER = "Soci\u00e9t\u00e9 Zo\u00eb/d\u00e9p\u00f4t d'essai $HOME `id` (1) & a#b; \"q\""
TIMEOUT_S = 60


class Failure(Exception):
    pass


def shells(line):
    """The ways a person's shell takes a pasted line."""
    return (
        ("sh -c", ["sh", "-c", line], None),
        ("bash -c", ["bash", "--norc", "--noprofile", "-c", line], None),
        ("interactive bash", ["bash", "--norc", "--noprofile", "-i"], line + "\n"),
    )


def run(argv, stdin, cwd, env):
    result = subprocess.run(argv, input=stdin, cwd=cwd, env=env, capture_output=True, text=True,
                            timeout=TIMEOUT_S)
    if result.returncode != 0:
        raise Failure(f"{argv[:3]} ended with {result.returncode}: {result.stderr}")
    if stdin is None and result.stderr:
        raise Failure(f"{argv[:3]} said: {result.stderr}")
    return result


def read_pipe(pipe, received):
    with open(pipe, "rb") as f:
        received.append(f.read())


def run_into_pipe(argv, stdin, cwd, env, pipe):
    """The bytes the command writes into the named pipe, read until the writer closes it."""
    received = []
    reader = threading.Thread(target=read_pipe, args=(pipe, received), daemon=True)
    reader.start()
    try:
        run(argv, stdin, cwd, env)
    finally:
        if not received and reader.is_alive():
            # Nothing opened the pipe: open it once so the reader sees its end.
            with open(pipe, "wb"):
                pass
        reader.join(TIMEOUT_S)
    if reader.is_alive():
        raise Failure(f"the pipe {pipe} was never closed")
    return received[0] if received else b""


def readme_alarm_block(source):
    """The README's alarm commands: (the command without the pipe, the comment)."""
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    block = re.findall(r"^ +(echo 'frame @\w+' >)build-run/interface-unit-input +(# .*)$", text,
                       re.MULTILINE)
    if len(block) != 5:
        raise Failure(f"the README's alarm block holds {len(block)} commands: {block}")
    return block


def printed_lines(source, run, pipe, unit, recorder_pipe, authority):
    script = ('. scripts/run-console-lines.sh && print_unit_commands "$1" "$2" && '
              'print_recorder_commands 127.0.0.1:1024 "$3" "$4" "$5" && '
              'print_display_command :42 "$6"')
    result = subprocess.run(
        ["bash", "-c", script, "lines", pipe, unit, os.path.join(run, "sample.raw"),
         os.path.join(run, "recorder-unit.log"), recorder_pipe, authority],
        cwd=source, capture_output=True, text=True, timeout=TIMEOUT_S)
    if result.returncode != 0 or result.stderr:
        raise Failure(f"the printing failed ({result.returncode}): {result.stderr}")
    return result.stdout.splitlines()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the top of the repository")
    args = parser.parse_args()
    for tool in ("sh", "bash"):
        if not shutil.which(tool):
            print(f"no {tool}: skipped")
            return 77

    top = tempfile.mkdtemp(prefix="run-console-lines-")
    try:
        run_folder = os.path.join(top, RUN_FOLDER)
        os.makedirs(run_folder)
        elsewhere = os.path.join(top, "elsewhere")
        os.makedirs(elsewhere)
        pipe = os.path.join(run_folder, "interface-unit-input")
        recorder_pipe = os.path.join(run_folder, "recorder-unit-input")
        for fifo in (pipe, recorder_pipe):
            os.mkfifo(fifo)
        # Programs that say what they were run with.
        said = os.path.join(top, "said")
        unit = os.path.join(run_folder, "interface-unit")
        tools = os.path.join(top, "tools")
        os.makedirs(tools)
        xwininfo = os.path.join(tools, "xwininfo")
        screenshot = os.path.join(tools, "import")
        display_body = 'printf "%s\\n" "$DISPLAY" "$XAUTHORITY" "$@"'
        for program, body in ((unit, 'printf "%s\\n" "$@"'), (xwininfo, display_body),
                              (screenshot, display_body)):
            with open(program, "w") as f:
                f.write(f"#!/bin/sh\n{body} >\"$SAID\"\n")
            os.chmod(program, stat.S_IRWXU)
        authority = os.path.join(run_folder, "xvfb-authority")
        open(authority, "w").close()
        env = dict(os.environ, SAID=said, PATH=tools + os.pathsep + os.environ.get("PATH", ""),
                   HOME=top, PS1="", HISTFILE=os.devnull)

        lines = printed_lines(args.source, run_folder, pipe, unit, recorder_pipe, authority)
        commands = [line[2:] for line in lines if line.startswith("  ")]
        print("printed:\n" + "\n".join(lines))

        # The alarm commands are the README's, the pipe's path quoted as a shell reads it.
        block = readme_alarm_block(args.source)
        alarms = [c for c in commands if c.startswith("echo 'frame @")]
        shape = [re.match(r"^(echo 'frame @\w+' >)\S.* +(# .*)$", c) for c in alarms]
        if [m.groups() if m else None for m in shape] != block:
            raise Failure(f"the alarm commands printed are not the README's: {alarms} "
                          f"against {block}")

        # What each command must bring about.
        frames = [re.search(r"frame @\w+", c).group(0) for c in alarms]
        expected = [(pipe, (frame + "\n").encode()) for frame in frames]
        expected += [(said, b"--help\n"), (recorder_pipe, b"quit\n"),
                     (said, f":42\n{authority}\n-root\n-tree\n".encode()),
                     (said, f":42\n{authority}\n-window\nroot\nconsole-screen.png\n".encode())]
        if len(commands) != len(expected):
            raise Failure(f"{len(commands)} commands printed, {len(expected)} expected: "
                          f"{commands}")
        for command, (where, wanted) in zip(commands, expected):
            check = subprocess.run(["bash", "-n", "-c", command], capture_output=True, text=True,
                                   timeout=TIMEOUT_S)
            if check.returncode != 0:
                raise Failure(f"bash -n refuses {command}: {check.stderr}")
            for name, argv, stdin in shells(command):
                if where == said:
                    if os.path.exists(said):
                        os.remove(said)
                    run(argv, stdin, elsewhere, env)
                    with open(said, "rb") as f:
                        got = f.read()
                else:
                    got = run_into_pipe(argv, stdin, elsewhere, env, where)
                if got != wanted:
                    raise Failure(f"{command} in {name} gave {got!r}, not {wanted!r}")
            print(f"ok in sh, bash and an interactive bash: {command}")

        check = subprocess.run(["bash", "-n", os.path.join(args.source, "scripts",
                                                           "run-console.sh")],
                               capture_output=True, text=True, timeout=TIMEOUT_S)
        if check.returncode != 0:
            raise Failure(f"run-console.sh does not parse: {check.stderr}")
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print("every printed command works pasted whole")
    return 0


if __name__ == "__main__":
    sys.exit(main())
