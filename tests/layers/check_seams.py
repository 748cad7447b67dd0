#!/usr/bin/env python3
"""Holds the reader control's seams to their rule: no default at a seam.

An interface a folder of the control offers its neighbours is abstract: a virtual function is
declared pure (`= 0`), and a class that implements it marks its own with `override` or `final`.
A `virtual` declaration with a body, or one neither pure nor with a body here (its body is
defined elsewhere), is a default every implementation inherits silently, so it fails whatever
its body does, even when the control's own class overrides it today: the next
implementation (a second source, a new room) would not. Most findings do nothing or give a
constant (an empty body, `(void)x;` only, `return <value>;`); they are named so. A test may
fake a seam with explicit bodies of its own (tests/readerctl/SeamFakes.h); the product binds
every function where the control builds its rooms.

Each finding names file:line, the interface and the function; the run fails when there is any.

Usage: check_seams.py <source root>
       check_seams.py --self-test
"""

import pathlib
import re
import sys
import tempfile

CONTROL_ROOT = "readerctl"
SOURCE_SUFFIXES = {".h", ".cpp"}

CLASS_HEAD = re.compile(r"\b(?:class|struct)\s+([\w:]+)\s*(?:final\s*)?(:(?!:)[^{;]*)?\{")
VIRTUAL_WITH_BODY = re.compile(
    r"\bvirtual\s+[^;{}()]*?\b(\w+)\s*\(([^()]|\([^()]*\))*\)\s*(?:const\s*)?(?:noexcept\s*)?\{")
# A virtual declared without a body and not pure: its default body is defined elsewhere.
VIRTUAL_DEFINED_ELSEWHERE = re.compile(
    r"\bvirtual\s+[^;{}()]*?\b(\w+)\s*\(([^()]|\([^()]*\))*\)\s*(?:const\s*)?(?:noexcept\s*)?;")
OVERRIDE = re.compile(r"\b(\w+)\s*\(([^()]|\([^()]*\))*\)\s*(?:const\s*)?(?:noexcept\s*)?"
                      r"(?:override|final)\b")
BASE_NAME = re.compile(r"(?:public|protected|private)?\s*(?:virtual\s+)?([\w:]+)")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def strip_comments(text):
    # Keeps line numbers: a comment becomes as many newlines as it held.
    return COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)


def matching_brace(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text) - 1


def does_nothing(body):
    """An empty body, one that only silences its arguments, or one returning a value it does
    not compute."""
    rest = re.sub(r"\(void\)[^;]*;", "", body).strip()
    if not rest:
        return True
    return re.fullmatch(r"return\s+(?:[^;()]*|Ok\(\s*\));", rest) is not None


def classes_of(text):
    """(name, bases, body start, body end) of each class in the text."""
    found = []
    for m in CLASS_HEAD.finditer(text):
        bases = []
        if m.group(2):
            for part in m.group(2)[1:].split(","):
                b = BASE_NAME.match(part.strip())
                if b:
                    bases.append(b.group(1).split("::")[-1])
        open_at = m.end() - 1
        found.append((m.group(1).split("::")[-1], bases, open_at, matching_brace(text, open_at)))
    return found


def innermost_class(classes, at):
    inside = [c for c in classes if c[2] < at < c[3]]
    return min(inside, key=lambda c: c[3] - c[2]) if inside else None


def scan(root):
    """The virtuals declared with a body in every class, and the overrides of every class, with
    bases."""
    defaults = []  # (interface, function, path, line, does nothing)
    overrides = {}  # class -> set of functions
    bases = {}  # class -> set of base names
    base = pathlib.Path(root)
    for path in sorted((base / CONTROL_ROOT).rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        text = strip_comments(path.read_text(encoding="utf-8", errors="replace"))
        classes = classes_of(text)
        for name, class_bases, _, _ in classes:
            bases.setdefault(name, set()).update(class_bases)
        for m in VIRTUAL_WITH_BODY.finditer(text):
            owner = innermost_class(classes, m.start())
            if owner is None or text[:m.start(1)].rstrip().endswith("~"):
                continue
            open_at = m.end() - 1
            body = text[open_at + 1:matching_brace(text, open_at)]
            line = text.count("\n", 0, m.start()) + 1
            defaults.append((owner[0], m.group(1), path.relative_to(base).as_posix(), line,
                             does_nothing(body)))
        for m in VIRTUAL_DEFINED_ELSEWHERE.finditer(text):
            owner = innermost_class(classes, m.start())
            if owner is None or text[:m.start(1)].rstrip().endswith("~"):
                continue
            line = text.count("\n", 0, m.start()) + 1
            defaults.append((owner[0], m.group(1), path.relative_to(base).as_posix(), line, False))
        for m in OVERRIDE.finditer(text):
            owner = innermost_class(classes, m.start())
            if owner is not None:
                overrides.setdefault(owner[0], set()).add(m.group(1))
    return defaults, overrides, bases


def derives_from(name, interface, bases, seen=None):
    seen = seen if seen is not None else set()
    for b in bases.get(name, ()):
        if b == interface:
            return True
        if b not in seen:
            seen.add(b)
            if derives_from(b, interface, bases, seen):
                return True
    return False


def findings(root):
    defaults, overrides, bases = scan(root)
    out = []
    for interface, function, path, line, nothing in defaults:
        bound = any(function in functions and derives_from(name, interface, bases)
                    for name, functions in overrides.items())
        what = "does nothing by default" if nothing else "has a default body"
        where = ("" if bound else " and no class of the control overrides it")
        out.append(f"{path}:{line}: {interface}::{function} {what}{where}: make it pure and "
                   "implement it where the control builds its rooms")
    return out


def self_test():
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / CONTROL_ROOT / "core").mkdir(parents=True)
        (root / CONTROL_ROOT / "control").mkdir(parents=True)
        (root / CONTROL_ROOT / "core" / "Seam.h").write_text(
            "class Seam {\npublic:\n"
            "    virtual ~Seam() = default;\n"
            "    virtual void Bound(int x) { (void)x; }\n"
            "    virtual int Unbound() const { return 0; }\n"
            "    virtual void Pure() = 0;\n"
            "    virtual int Works() { return Compute(); }\n"
            "    virtual bool Nested() const { return false; }\n"
            "    virtual Result<void> Take(int id,\n"
            "                              Sockets* from) {\n"
            "        (void)id, (void)from;\n"
            "        return Ok();\n"
            "    }\n"
            "    virtual void Shown(const std::string& text);\n"
            "    // virtual void InComment() {}\n"
            "};\n"
            "class Abstract {\npublic:\n"
            "    virtual ~Abstract() {}\n"
            "    virtual void Step(bool forward) = 0;\n"
            "    virtual bool Playing() const = 0;\n"
            "};\n")
        (root / CONTROL_ROOT / "control" / "Real.cpp").write_text(
            "namespace {\nclass Real final : public Seam {\n"
            "    void Bound(int x) override { Use(x); }\n"
            "    void Pure() override {}\n"
            "};\n}\n"
            "class Owner::Inner final : public Seam {\n"
            "    bool Nested() const override { return true; }\n"
            "};\n"
            "class Step final : public Abstract {\n"
            "    void Step(bool) override {}\n"
            "    bool Playing() const final { return false; }\n"
            "};\n")
        got = findings(root)
        # A default body fails even where the control overrides it; an abstract interface and
        # the empty bodies of its implementations pass.
        want = [("Seam::Bound", "does nothing", False),
                ("Seam::Unbound", "does nothing", True),
                ("Seam::Works", "has a default body", True),
                ("Seam::Nested", "does nothing", False),
                ("Seam::Take", "does nothing", True),
                ("Seam::Shown", "has a default body", True)]
        seen = [(f.split(": ")[1].split(" ")[0], "does nothing" if "does nothing" in f
                 else "has a default body", "no class of the control" in f) for f in got]
        if seen != want:
            print("self-test failed:", got)
            return 1
    print("self-test passed")
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    found = findings(argv[1])
    print("\n".join(found + [f"check-seams: {len(found)} default(s) at a seam"]))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
