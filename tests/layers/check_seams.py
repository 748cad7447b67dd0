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

The hooks (the std::function members of the control's headers) follow the same rule: the
product binds each one. A hook nothing in the control assigns (by a member access, a designated
initializer, or in its own class's files) is a finding unless the allow list below names it
with the reason it is left so; an allowed hook the control now binds, or one that is gone, is a
finding too, so that the list stays true.

Each finding names file:line, the interface and the function (or the hook); the run fails when
there is any.

Usage: check_seams.py <source root>
       check_seams.py --self-test
"""

import pathlib
import re
import sys
import tempfile

CONTROL_ROOT = "readerctl"
SOURCE_SUFFIXES = {".h", ".cpp"}

# The hooks the control leaves unbound on purpose: (header, member) and why.
HOOKS_LEFT_UNBOUND = {
    ("readerctl/unitlink/ServerMode.h", "onViewerConnected"):
        "server mode is started only by trevicon-probe serve, which binds it",
    ("readerctl/unitlink/ServerMode.h", "onViewerGone"):
        "server mode is started only by trevicon-probe serve, which binds it",
    ("readerctl/unitlink/frmBroadcastListen.h", "onUnitDetected"):
        "the control does not handle the discovery window's events; a test hears them",
    ("readerctl/unitlink/frmBroadcastListen.h", "onBroadcastSent"):
        "the control does not handle the discovery window's events; a test hears them",
    ("readerctl/database/clsrqdbaccess.h", "ShowSharedResults"):
        "raised only by SearchByDate, which no command of the control calls",
    ("readerctl/calls/frmProcessRQ9Call.h", "databaseOpened"):
        "a test's: it sets the limits of the call's database",
    ("readerctl/calls/frmRQ9CallList.h", "nowText"):
        "a test's clock; unset, the list takes the local time",
    ("readerctl/browse/frmSaveFile.h", "makeDatabase"):
        "a test's stand-in database; unset, the export makes the mobile unit's own",
    ("readerctl/database/DatabasePlayback.h", "MakeDatabase"):
        "a test's stand-in database; unset, playback makes the recorder's own",
    ("readerctl/database/RecordFile.h", "MakeDatabase"):
        "a test's stand-in database; unset, recording makes the recorder's own",
    ("readerctl/playback/MobilePlayback.h", "MakeDatabase"):
        "a test's stand-in database; unset, playback makes the mobile unit's own",
    ("readerctl/core/CommandRow.h", "act"):
        "set by position where each command row is made",
    ("readerctl/unitlink/HeardUnitNotices.h", "told"):
        "set by position where each notice is queued",
}

CLASS_HEAD = re.compile(r"\b(?:class|struct)\s+([\w:]+)\s*(?:final\s*)?(:(?!:)[^{;]*)?\{")
# The pieces of a function's declaration. A return type may hold parentheses
# (std::function<void()>); after the parameters come qualifiers (noexcept(true) among them) and
# perhaps a trailing return type, which may hold parentheses too but never "override" or
# "final".
NESTED = r"\([^()]*\)"
RETURN_TYPE = rf"(?:[^;{{}}()]|{NESTED})*?"
PARAMETERS = rf"\((?:[^()]|{NESTED})*\)"
QUALIFIERS = r"(?:\s*(?:(?:const|volatile)\b|&&|&|noexcept\b(?:\s*\([^()]*\))?))*"
TRAILING = rf"(?:\s*->\s*(?:(?!\b(?:override|final)\b)(?:[^;{{}}()=]|{NESTED}))+?)?"
DECLARATOR = rf"\b(\w+)\s*{PARAMETERS}{QUALIFIERS}{TRAILING}\s*"
VIRTUAL_WITH_BODY = re.compile(rf"\bvirtual\s+{RETURN_TYPE}{DECLARATOR}\{{")
# A virtual declared without a body and not pure: its default body is defined elsewhere.
VIRTUAL_DEFINED_ELSEWHERE = re.compile(rf"\bvirtual\s+{RETURN_TYPE}{DECLARATOR};")
OVERRIDE = re.compile(rf"{DECLARATOR}(?:override|final)\b")
BASE_NAME = re.compile(r"(?:public|protected|private)?\s*(?:virtual\s+)?([\w:]+)")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def strip_comments(text):
    # Keeps line numbers: a comment becomes as many newlines as it held.
    return COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)


def matching_brace(text, open_at, pair="{}"):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == pair[0]:
            depth += 1
        elif text[i] == pair[1]:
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


def control_sources(root):
    base = pathlib.Path(root)
    return {path.relative_to(base).as_posix(): strip_comments(
                path.read_text(encoding="utf-8", errors="replace"))
            for path in sorted((base / CONTROL_ROOT).rglob("*"))
            if path.suffix in SOURCE_SUFFIXES and path.is_file()}


def hooks_of(sources):
    """(header, line, member) of each std::function member of the control's headers, directly
    or through an alias of a std::function."""
    aliases = set()
    for path, text in sources.items():
        if path.endswith(".h"):
            aliases.update(re.findall(r"\busing\s+(\w+)\s*=\s*std::function<", text))
    hooks = []
    for path, text in sources.items():
        if not path.endswith(".h"):
            continue
        for m in re.finditer(r"std::function<", text):
            if re.search(r"\busing\s+\w+\s*=\s*$", text[:m.start()]):
                continue
            after = matching_brace(text, m.end() - 1, "<>") + 1
            member = re.match(r"\s*(\w+)\s*[;={]", text[after:])
            if member:
                hooks.append((path, text.count("\n", 0, m.start()) + 1, member.group(1)))
        for alias in aliases:
            for m in re.finditer(rf"\b{alias}\s+(\w+)\s*[;={{]", text):
                hooks.append((path, text.count("\n", 0, m.start()) + 1, m.group(1)))
    return hooks


def same_class_files(header, path):
    """The header's own files: Foo.h, Foo.cpp, Foo_Part.cpp."""
    stem = pathlib.PurePosixPath(header).stem
    name = pathlib.PurePosixPath(path).stem
    return name == stem or name.startswith(stem + "_")


def is_bound(hook, sources):
    header, line, member = hook
    qualified = re.compile(rf"(?:\.|->)\s*{member}\s*=(?!=)")
    own = re.compile(rf"\b{member}\s*=(?!=)|[:,]\s*{member}\s*[({{]")
    for path, text in sources.items():
        if qualified.search(text):
            return True
        if same_class_files(header, path):
            for m in own.finditer(text):
                if path != header or text.count("\n", 0, m.start()) + 1 != line:
                    return True
    return False


def hook_findings(root, allowed):
    sources = control_sources(root)
    hooks = hooks_of(sources)
    out = []
    for hook in hooks:
        header, line, member = hook
        if is_bound(hook, sources):
            if (header, member) in allowed:
                out.append(f"{header}:{line}: hook {member} is bound now: take it off the "
                           "allow list")
        elif (header, member) not in allowed:
            out.append(f"{header}:{line}: hook {member} is never bound by the control: bind it "
                       "where the control builds its rooms, or name it on the allow list with "
                       "why")
    declared = {(header, member) for header, _, member in hooks}
    for header, member in sorted(set(allowed) - declared):
        out.append(f"{header}: hook {member} of the allow list is gone: take it off the list")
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
            "    virtual std::function<void()> Hook() const { return {}; }\n"
            "    virtual auto Later(int x) -> std::function<void(int)> { return Make(x); }\n"
            "    virtual void Quiet() noexcept(true) {}\n"
            "    virtual void Elsewhere() const noexcept(false);\n"
            "    virtual auto Declared() -> std::function<bool()> = 0;\n"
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
            "    std::function<void()> Hook() const override { return [] {}; }\n"
            "    auto Later(int) -> std::function<void(int)> override { return {}; }\n"
            "    void Quiet() noexcept(true) final {}\n"
            "    auto Declared() -> std::function<bool()> override { return {}; }\n"
            "};\n}\n"
            "class Owner::Inner final : public Seam {\n"
            "    bool Nested() const override { return true; }\n"
            "};\n"
            "class Step final : public Abstract {\n"
            "    void Step(bool) override {}\n"
            "    bool Playing() const final { return false; }\n"
            "};\n")
        (root / CONTROL_ROOT / "core" / "Hooks.h").write_text(
            "struct Hooks {\n"
            "    std::function<void()> designated;\n"
            "    std::function<std::function<void()>(int)> accessed;\n"
            "    std::function<void()> unbound;\n"
            "    std::function<bool(const std::vector<int>&)> allowed;\n"
            "    std::function<void()> allowedButBound;\n"
            "    Call viaAlias;\n"
            "    void Take(std::function<void()> parameter);\n"
            "};\n"
            "using Call = std::function<void(int)>;\n")
        (root / CONTROL_ROOT / "core" / "Own.h").write_text(
            "class Own {\n"
            "    explicit Own(std::function<void()> f) : m_f(std::move(f)) {}\n"
            "    std::function<void()> m_f;\n"
            "    std::function<void()> m_set;\n"
            "};\n")
        (root / CONTROL_ROOT / "core" / "Own_Part.cpp").write_text(
            "void Own::Set() { m_set = [] {}; }\n"
            "// hooks.unbound = [] {};\n")
        (root / CONTROL_ROOT / "control" / "Bind.cpp").write_text(
            "Hooks hooks{.designated = [] {}};\n"
            "void Bind(Hooks* h) { h->accessed = nullptr; h->allowedButBound = [] {}; }\n"
            "bool Same(Hooks& h) { return h.viaAlias == nullptr; }\n")
        allowed = {("readerctl/core/Hooks.h", "allowed"): "a test's",
                   ("readerctl/core/Hooks.h", "allowedButBound"): "a test's",
                   ("readerctl/core/Gone.h", "gone"): "a test's"}
        hooks_got = hook_findings(root, allowed)
        hooks_want = ["readerctl/core/Hooks.h:4: hook unbound is never",
                      "readerctl/core/Hooks.h:6: hook allowedButBound is bound now",
                      "readerctl/core/Hooks.h:7: hook viaAlias is never",
                      "readerctl/core/Gone.h: hook gone of the allow list is gone"]
        if len(hooks_got) != len(hooks_want) or any(
                not g.startswith(w) for g, w in zip(hooks_got, hooks_want)):
            print("self-test failed:", hooks_got)
            return 1
        got = findings(root)
        # A default body fails even where the control overrides it; an abstract interface and
        # the empty bodies of its implementations pass.
        want = [("Seam::Bound", "does nothing", False),
                ("Seam::Unbound", "does nothing", True),
                ("Seam::Works", "has a default body", True),
                ("Seam::Nested", "does nothing", False),
                ("Seam::Take", "does nothing", True),
                ("Seam::Hook", "does nothing", False),
                ("Seam::Later", "has a default body", False),
                ("Seam::Quiet", "does nothing", False),
                ("Seam::Shown", "has a default body", True),
                ("Seam::Elsewhere", "has a default body", True)]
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
    unbound = hook_findings(argv[1], HOOKS_LEFT_UNBOUND)
    print("\n".join(found + unbound + [f"check-seams: {len(found)} default(s) at a seam, "
                                         f"{len(unbound)} hook finding(s)"]))
    return 1 if found or unbound else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
