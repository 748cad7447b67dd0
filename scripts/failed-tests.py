#!/usr/bin/env python3
"""Names the tests that failed in a CTest run and prints the end of each one's output, from the
JUnit file the run wrote (ctest --output-junit FILE), so that a failure seen once on a loaded
machine is kept in the log of the run.

    scripts/failed-tests.py FILE [LINES]    LINES: how much of each output's end (80)
"""

import html
import re
import sys
import xml.etree.ElementTree as ElementTree


def failed_cases(text):
    """(name, seconds, output) of each failed test case."""
    try:
        root = ElementTree.fromstring(text)
        return [(case.get("name", "?"), case.get("time", "?"),
                 (case.findtext("system-out") or ""))
                for case in root.iter("testcase") if case.get("status") == "fail"]
    except ElementTree.ParseError:
        # A test that printed bytes XML cannot hold: read the cases by their tags instead.
        cases = []
        pattern = re.compile(r'<testcase name="([^"]*)"[^>]*time="([^"]*)" status="fail">'
                             r'(.*?)</testcase>', re.S)
        for name, seconds, body in pattern.findall(text):
            out = re.search(r"<system-out>(.*?)</system-out>", body, re.S)
            cases.append((html.unescape(name), seconds, html.unescape(out.group(1)) if out else ""))
        return cases


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    lines = int(sys.argv[2]) if len(sys.argv) == 3 else 80
    try:
        with open(sys.argv[1], "rb") as f:
            text = f.read().decode("utf-8", errors="replace")
    except OSError as error:
        print(f"  (no list of the tests: {error.strerror}: {sys.argv[1]})")
        return 0
    cases = failed_cases(text)
    if not cases:
        print("  (no test failed: the run itself ended early)")
        return 0
    for name, seconds, _ in cases:
        print(f"  failed: {name} ({seconds} s)")
    for name, seconds, output in cases:
        kept = output.rstrip("\n").splitlines()
        print(f"== the end of {name}'s output ({min(len(kept), lines)} of {len(kept)} lines)")
        for line in kept[-lines:]:
            print(f"  {line}")
    print(f"  (every test's whole output: {sys.argv[1]})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
