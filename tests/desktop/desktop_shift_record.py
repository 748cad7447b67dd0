#!/usr/bin/env python3
"""The record of a shift does not depend on the window the operator has open, seen from outside.

On Xvfb (800 x 600) with openbox, the sample site, the simulated interface unit (recording
every command it gets) and Mor3a_DX, as the smoke check starts them, admin logged in, alarm 1
(the lobby door) on:

  - with the Events dialog, the About box ("Korvane Info", from the top bar's Help menu) and
    the top bar's View drop-down open in turn, the unit reports alarm 1 restored (W) and on
    again (V): the console answers both ("001+00~", "001+01~") and, while the window is still
    open, admin's activity log gets "ALARM 1 Off" and then "ALARM 1 On", each stamped within a
    few seconds of its frame;
  - a short night shift: reports of alarms 1 to 4 while those windows, the Log drop-down and the
    Pending list are opened and closed in between; every frame's line is in admin's activity
    log, in the order the unit sent them, stamped within a few seconds of the frame.

The screenshots stay in the output folder for people to look at. Exits with 77 (CTest's skip)
when Xvfb, openbox, xdotool or the X utilities are not installed.
"""

import os
import re
import sys
import time
from datetime import datetime

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_loggedout import recorded  # noqa: E402
from desktop_smoke import (ADMIN, EVENT_S, EVENTS, LOGIN, PENDING, Failure,  # noqa: E402
                           activity_lines, close_by_window_manager, console_arguments, log,
                           logged_in, poll, run_timed, start_console, type_login)

# The top bar's View and Help buttons.
VIEW = (384, 37)
HELP = (588, 37)
# The sample's alarms 1 to 4 and their descriptions (its alarm 5 is shunted by a time schedule
# part of the day, and a shunted alarm's reports leave no line).
ALARMS = {
    1: "Lobby door opened. Check camera 1.",
    2: "Motion in the server room.",
    3: "Meeting room window.",
    4: "Lab freezer alarm.",
}
# How far a line's stamp may lie from its frame's moment: the stamp has whole seconds, and the
# unit sends the frame a moment after it is told to.
STAMP_SLACK_S = 3
WORDS = {"V": "On", "W": "Off"}
REPORT_LINE = re.compile(r"ALARM \d+ (On|Off)\t")


def stamp_of(line):
    """The moment of a line's stamp ("%m/%d/%y  %H:%M:%S"), local time, as seconds."""
    return datetime.strptime(line[:18], "%m/%d/%y  %H:%M:%S").timestamp()


def text_of(line):
    return line.split("\t", 1)[-1].rstrip("\t")


def expected_line(frame):
    letter, number = frame[1], int(frame[2:])
    return f"ALARM {number} {WORDS[letter]}\t{ALARMS[number]}"


def answer_of(frame):
    return f"{int(frame[2:]):03d}+{'01' if frame[1] == 'V' else '00'}~"


class Shift:
    def __init__(self, desk, unit, record, site, program, pid):
        self.desk, self.unit, self.record, self.site = desk, unit, record, site
        self.program, self.pid = program, pid
        self.sent = []  # (frame, moment sent, moment answered)

    def send(self, frame):
        """The unit sends `frame`; waits until the console answered it."""
        answer = answer_of(frame)
        before = recorded(self.record).count(answer)
        moment = time.time()
        self.unit.stdin.write(f"frame {frame}\n".encode())
        self.unit.stdin.flush()
        poll(f"the console's answer \"{answer}\" to {frame}",
             lambda: recorded(self.record).count(answer) > before, EVENT_S)
        self.sent.append((frame, moment, time.time()))

    def alarm_lines(self, start=0):
        """The On and Off lines of alarms (not the shunts and arms of a time schedule)."""
        return [line for line in activity_lines(self.site, "admin", stamped=True)[start:]
                if REPORT_LINE.match(text_of(line))]

    def check_lines(self, lines, sent, what):
        """`lines` are the lines of the frames `sent`, in order, stamped with their moments."""
        texts = [text_of(line) for line in lines]
        expected = [expected_line(frame) for frame, _, _ in sent]
        if texts != expected:
            self.desk.shot("shift-lines-wrong.png")
            raise Failure(f"{what}: admin's activity log has {texts}, not {expected}")
        for line, (frame, sent_at, answered_at) in zip(lines, sent):
            stamp = stamp_of(line)
            if not sent_at - STAMP_SLACK_S <= stamp <= answered_at + STAMP_SLACK_S:
                raise Failure(f"{what}: \"{line}\" is stamped {stamp - sent_at:+.1f} s from "
                              f"its frame {frame}")

    def windows_named(self, name):
        return [w for w in self.desk.windows(self.program) if w["name"].startswith(name)]

    def window_opener(self, kind):
        """How to open a window of `kind`, how to see it up, and how to close it."""
        desk, pid = self.desk, self.pid

        def click(point):
            desk.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1")

        def escape(window):
            def close():
                if window:
                    desk.run("xdotool", "windowactivate", "--sync", window["id"])
                desk.run("xdotool", "key", "Escape")
            return close

        if kind == "Events":
            def open_events():
                click(EVENTS)
                return poll("the Events dialog", lambda: (self.windows_named("Events") or
                                                          [None])[0], EVENT_S)
            return open_events, lambda w: escape(w)(), lambda w: self.windows_named("Events")
        if kind == "About":
            def open_about():
                click(HELP)
                poll("the Help drop-down", lambda: desk.popups(pid), EVENT_S)
                desk.run("xdotool", "key", "Up", "Return")
                return poll("the About box", lambda: (self.windows_named("Korvane Info") or
                                                      [None])[0], EVENT_S)
            return (open_about, lambda w: escape(w)(),
                    lambda w: self.windows_named("Korvane Info"))
        if kind == "Pending":
            def open_pending():
                click(PENDING)
                return poll("the active-alarm list", lambda: (self.windows_named("Active Al") or
                                                              [None])[0], EVENT_S)
            return (open_pending, lambda w: escape(w)(),
                    lambda w: self.windows_named("Active Al"))
        point = VIEW if kind == "View" else LOGIN

        def open_drop_down():
            click(point)
            return poll(f"the {kind} drop-down", lambda: (desk.popups(pid) or [None])[0],
                        EVENT_S)
        return (open_drop_down, lambda w: escape(None)(), lambda w: desk.popups(pid))

    def with_window(self, kind, body):
        open_window, close_window, still_up = self.window_opener(kind)
        window = open_window()
        body()
        if not still_up(window):
            self.desk.shot(f"shift-{kind.lower()}-gone.png")
            raise Failure(f"the {kind} window went while the reports came")
        close_window(window)
        poll(f"the {kind} window closed", lambda: not still_up(window), EVENT_S)


def shift_record_run(args, desk):
    record = os.path.join(desk.work, "unit-record.txt")
    console, program, site, unit, box = start_console(args, desk,
                                                      unit_args=("--record", record))
    desk.kept.append(record)
    type_login(desk, box, ADMIN)
    frame, _ = logged_in(desk, program, site, "admin")
    poll("the console's answer \"000>00~\" to a test frame at the unit",
         lambda: "000>00~" in recorded(record), EVENT_S)
    shift = Shift(desk, unit, record, site, program, console.pid)

    shift.send("@V001")
    poll("\"ALARM 1 On\" in admin's activity log",
         lambda: expected_line("@V001") in [text_of(line) for line in shift.alarm_lines()],
         EVENT_S)
    log("alarm 1 on")

    for kind in ("Events", "About", "View"):
        start = len(activity_lines(site, "admin", stamped=True))
        first = len(shift.sent)

        def off_and_on_again():
            shift.send("@W001")
            shift.send("@V001")
            poll(f"both lines in admin's activity log while the {kind} window is open",
                 lambda: len(shift.alarm_lines(start)) >= 2, EVENT_S)
            desk.shot(f"shift-{kind.lower()}.png")
        shift.with_window(kind, off_and_on_again)
        shift.check_lines(shift.alarm_lines(start), shift.sent[first:], f"the {kind} window")
        log(f"W then V of alarm 1 with the {kind} window open: both lines, in order, on time")

    # The night shift: reports of five alarms, windows opened and closed in between.
    start = len(activity_lines(site, "admin", stamped=True))
    first = len(shift.sent)
    rounds = [
        ("Events", ["@V002", "@V003"]),
        (None, ["@W002"]),
        ("About", ["@W003", "@V003", "@V004"]),
        ("Log", ["@W004", "@V004"]),
        (None, ["@W001", "@V001"]),
        ("View", ["@W001", "@V001", "@W004", "@V004"]),
        ("Pending", ["@W004", "@V002", "@W003"]),
        ("Events", ["@W002", "@V002", "@W002"]),
    ]
    for kind, frames in rounds:
        def reports(frames=frames):
            for frame in frames:
                shift.send(frame)
        if kind:
            shift.with_window(kind, reports)
        else:
            reports()
    sent = shift.sent[first:]
    poll(f"the {len(sent)} lines of the night shift in admin's activity log",
         lambda: len(shift.alarm_lines(start)) >= len(sent), EVENT_S)
    desk.shot("shift-night.png")
    shift.check_lines(shift.alarm_lines(start), sent, "the night shift")
    log(f"the night shift: {len(sent)} frames, each its line, in order, on time")

    close_by_window_manager(desk, frame, console, "the console", "shift-not-closed.png")
    unit.stdin.write(b"close\n")
    unit.stdin.close()


def main():
    return run_timed(console_arguments(__doc__), "desktop-shift-", shift_record_run, "shift-")


if __name__ == "__main__":
    sys.exit(main())
