#!/usr/bin/env bash
# Lists every function of the reader control (readerctl/) longer than 150 lines, from its
# signature to its closing brace, and fails when there is one: a long function is split by
# what it does. Lambdas count as part of the function they are written in.
#   scripts/check-function-size.sh [--limit N] [files or folders...]
# Before the scan the scanner checks itself on small sources whose answers are known.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'EOF'
import os
import re
import sys

LIMIT = 150


def blank(source):
    """The source with comments, string and character literals and preprocessor lines
    replaced by spaces; newlines are kept so that line numbers stay."""
    out = []
    i, n = 0, len(source)
    line_start = True
    while i < n:
        c = source[i]
        if line_start and c == '#':
            # A directive, with its continuation lines.
            while i < n and source[i] != '\n':
                if source[i] == '\\' and i + 1 < n and source[i + 1] == '\n':
                    out.append(' \n')
                    i += 2
                    continue
                out.append(' ')
                i += 1
            continue
        if c == '/' and source.startswith('//', i):
            while i < n and source[i] != '\n':
                out.append(' ')
                i += 1
            continue
        if c == '/' and source.startswith('/*', i):
            end = source.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r'[^\n]', ' ', source[i:end]))
            i = end
            continue
        if c == 'R' and source.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', source[i:])
            if m:
                close = ')' + m.group(1) + '"'
                end = source.find(close, i + m.end())
                end = n if end < 0 else end + len(close)
                out.append('""' + re.sub(r'[^\n]', ' ', source[i + 2:end]))
                i = end
                continue
        if c in '"\'':
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and source[i - 1].isalnum() and i + 1 < n and source[i + 1].isalnum():
                out.append(' ')
                i += 1
                continue
            j = i + 1
            while j < n and source[j] != c and source[j] != '\n':
                j += 2 if source[j] == '\\' else 1
            out.append(c + ' ' * (min(j, n) - i - 1) + c)
            i = j + 1
            continue
        out.append(c)
        line_start = c == '\n' or (line_start and c in ' \t')
        i += 1
    return ''.join(out)


SCOPE_WORDS = re.compile(r'\b(namespace|class|struct|union|enum)\b')
CTOR_INIT = re.compile(r'\)\s*(noexcept\s*)?:(?!:)')
AFTER_SIGNATURE = re.compile(r'(\)|\bconst|\boverride|\bfinal|\bnoexcept|\bmutable|&)\s*$')
TRAILING_RETURN = re.compile(r'\)\s*(const\s*)?(noexcept\s*)?->')


def top_level(header):
    """The header without what stands inside parentheses, brackets and angle brackets is not
    needed: only whether '(' and '=' appear outside parentheses."""
    depth = 0
    out = []
    for ch in header:
        if ch == '(':
            if depth == 0:
                out.append('(')
            depth += 1
        elif ch == ')':
            depth = max(0, depth - 1)
            if depth == 0:
                out.append(')')
        elif depth == 0:
            out.append(ch)
    return ''.join(out)


def name_of(header):
    flat = ' '.join(header.split())
    m = re.search(r'([~\w:]+(?:operator\s*\S+?)?)\s*(<[^()]*>)?\s*\(', flat)
    return m.group(1) if m else flat[:60]


def functions(source):
    """(name, first line, last line) of each function body outside other functions."""
    text = blank(source)
    found = []
    header_start = 0
    i, n = 0, len(text)
    line_of = lambda pos: text.count('\n', 0, pos) + 1

    def skip_group(pos):
        depth = 0
        while pos < n:
            if text[pos] == '{':
                depth += 1
            elif text[pos] == '}':
                depth -= 1
                if depth == 0:
                    return pos + 1
            pos += 1
        return n

    while i < n:
        ch = text[i]
        if ch in ';}':
            header_start = i + 1
            i += 1
            continue
        if ch != '{':
            i += 1
            continue
        header = text[header_start:i]
        flat = top_level(header)
        stripped = header.rstrip()
        if SCOPE_WORDS.search(flat) and '(' not in flat.split('=')[0] or \
                re.search(r'\bextern\s*"\s*"\s*$', stripped):
            # A namespace, class or enum: its definitions are scanned in turn.
            header_start = i + 1
            i += 1
            continue
        is_function = '(' in flat and '=' not in flat.replace('operator=', '') and (
            AFTER_SIGNATURE.search(stripped) or TRAILING_RETURN.search(header) or
            (CTOR_INIT.search(header) and stripped.endswith('}')))
        if '(' in flat and CTOR_INIT.search(header) and re.search(r'[\w>]\s*$', stripped) and \
                not TRAILING_RETURN.search(header):
            # A member's braced initializer in a constructor's list.
            i = skip_group(i)
            continue
        if is_function:
            end = skip_group(i)
            first = line_of(header_start + len(header) - len(header.lstrip()))
            found.append((name_of(header), first, line_of(end - 1)))
            i = end
            header_start = end
            continue
        # A braced initializer of a variable or a table.
        i = skip_group(i)
    return found


def self_test():
    cases = [
        ("int f(int a) {\n  return a;\n}\n", [("f", 1, 3)]),
        ("namespace x {\nclass A {\n  int m{1};\n  void g() const {\n  }\n};\n}\n",
         [("g", 4, 5)]),
        ("A::A(int a)\n    : m_a{a}, m_b(2) {\n  x();\n}\n", [("A::A", 1, 4)]),
        ("const std::vector<int> kRows = {\n 1, 2,\n};\nvoid h() {\n}\n", [("h", 4, 5)]),
        ("void k() {\n  auto l = [](int) {\n    return 1;\n  };\n  if (a) { b(); }\n}\n",
         [("k", 1, 6)]),
        ("// void c() {\nconst char* s = \"{\";\nchar q = '}';\nint n = 1'000;\nvoid d()\n{\n}\n",
         [("d", 5, 7)]),
        ("auto t() -> int {\n return 1;\n}\nenum class E : int { A, B };\n", [("t", 1, 3)]),
        ("#define M(x) { x }\nstd::function<void()> cb{};\nvoid e() noexcept {}\n",
         [("e", 3, 3)]),
    ]
    failed = 0
    for source, expected in cases:
        got = functions(source)
        if got != expected:
            print(f"check-function-size: the scanner read {got}, not {expected}, in:\n{source}")
            failed += 1
    return failed


def main(argv):
    global LIMIT
    paths = []
    args = iter(argv)
    for a in args:
        if a == '--limit':
            LIMIT = int(next(args))
        else:
            paths.append(a)
    if self_test():
        return 2
    paths = paths or ['readerctl']
    files = []
    for p in paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                files += [os.path.join(root, f) for f in names if f.endswith(('.cpp', '.h'))]
        else:
            files.append(p)
    long_ones = []
    for path in sorted(files):
        with open(path, encoding='utf-8', errors='replace') as f:
            source = f.read()
        for name, first, last in functions(source):
            length = last - first + 1
            if length > LIMIT:
                long_ones.append((length, path, first, name))
    for length, path, first, name in sorted(long_ones, reverse=True):
        print(f"{path}:{first}: {name} is {length} lines long")
    if long_ones:
        print(f"check-function-size: {len(long_ones)} functions longer than {LIMIT} lines")
        return 1
    print(f"check-function-size: {len(files)} files, no function longer than {LIMIT} lines")
    return 0


sys.exit(main(sys.argv[1:]))
EOF
