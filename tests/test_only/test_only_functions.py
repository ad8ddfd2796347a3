#!/usr/bin/env python3
"""Finds the functions declared in app/ headers that the program itself never calls.

A function a header declares but nothing outside tests/ folders calls is either a part the
window forgot to wire (the tests then cover a copy the window does not run) or one nobody
needs. Two lists: the functions only tests name, and the functions nothing names at all.

This reads the tree as text. A small scanner finds the declarations and definitions at
namespace and class scope (function bodies are skipped), and a word scan counts every other
place a name occurs. A name used anywhere else (an overload, a member of the same name)
counts as used, so the lists err on the side of leaving a function out; a name only a
comment mentions does not count.

    test_only_functions.py [ROOT]                    # prints both lists with their counts
    test_only_functions.py --check ALLOWED [ROOT]    # fails on any change against the list

The allow-list holds one kept function a line, "test-only NAME: reason" or "uncalled NAME:
reason". It only shrinks: a listed function that is now called (or gone) fails as well as
an unlisted one, so the list is mended in the same change.
"""

import os
import re
import sys
from collections import Counter

WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# Comments first, so a name a comment mentions is not taken for a call; string and character
# literals are matched only so that a "//" inside one is not read as a comment.
CODE_PARTS = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
STRINGS = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')
PREPROCESSOR = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)
ATTRIBUTE = re.compile(r"\[\[.*?\]\]", re.S)
# An operator's symbol, which would read as an assignment or a template bracket.
OPERATOR = re.compile(r"\boperator\s*(?:\(\s*\)|\[\s*\]|[^\w\s(]+)")
ACCESS = re.compile(r"\b(?:public|private|protected|Q_SIGNALS|Q_SLOTS|signals|slots)\s*:(?!:)")
LAST_NAME = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)\s*$")
SCOPE_OPENER = re.compile(r"\b(namespace|class|struct|union|enum)\b")
# Words that stand before a parenthesis without naming a function.
NOT_NAMES = {
    "void", "bool", "char", "int", "long", "short", "unsigned", "signed", "float", "double", "auto",
    "const", "volatile", "decltype", "sizeof", "alignof", "alignas", "noexcept", "static_assert",
    "explicit", "requires", "return", "throw", "if", "while", "for", "switch", "operator",
}

SOURCE = (".h", ".cpp")
SKIP_DIRS = {"build", "node_modules", ".git"}
KINDS = ("test-only", "uncalled")


def without_comments(text):
    return CODE_PARTS.sub(lambda m: " " if m.group(0)[0] == "/" else m.group(0), text)


def is_test_path(path):
    parts = path.split(os.sep)
    return "tests" in parts or "gallery" in parts or "bench" in parts


def source_files(root):
    for base in ("app", "agent", "data", "core", "reactive", "log", "mcp", "tools"):
        top = os.path.join(root, base)
        for folder, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SOURCE):
                    yield os.path.relpath(os.path.join(folder, name), root)


def blank(match):
    """The match replaced by spaces, its line breaks kept so line numbers stay true."""
    return re.sub(r"[^\n]", " ", match.group(0))


def code_of(text):
    """The text with comments, literals, preprocessor lines and attributes blanked."""
    text = CODE_PARTS.sub(blank, text)
    text = STRINGS.sub(blank, text)
    text = PREPROCESSOR.sub(blank, text)
    text = OPERATOR.sub(lambda m: "operator" + "_" * (len(m.group(0)) - len("operator")), text)
    return ATTRIBUTE.sub(blank, text)


def matching(text, at, open_char, close_char):
    """The index just past the bracket that closes the one at `at`."""
    depth = 0
    for i in range(at, len(text)):
        if text[i] == open_char:
            depth += 1
        elif text[i] == close_char:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def head_of(statement):
    """(index of the parameter list's parenthesis, whether a '=' comes first) of a statement;
    parentheses inside template brackets (a `std::function<void()>`) are not its own."""
    angle = 0
    i = 0
    while i < len(statement):
        c = statement[i]
        if c == "<":
            angle += 1
        elif c == ">" and not (i > 0 and statement[i - 1] == "-"):
            angle = max(0, angle - 1)
        elif c == "(":
            if angle == 0:
                return i, False
            i = matching(statement, i, "(", ")")
            continue
        elif c == "=" and angle == 0:
            return -1, True
        i += 1
    return -1, False


def declared_name(statement):
    """The function a statement at namespace or class scope declares, or None."""
    statement = ACCESS.sub(" ", statement)
    paren, assigned = head_of(statement)
    if assigned or paren < 0:
        return None
    if re.search(r"\b(?:using|typedef|static_assert)\b", statement[:paren]):
        return None
    if re.search(r"\b(?:override|final)\b", statement[paren:]):
        return None  # called through its base class (a toolkit's event handler)
    found = LAST_NAME.search(statement[:paren])
    if not found:
        return None
    name = found.group(1)
    if name in NOT_NAMES or name.startswith("operator") or re.fullmatch(r"[A-Z0-9_]+", name):
        return None  # a keyword, an operator or a macro
    if statement[:found.start()].rstrip().endswith("operator"):
        return None  # a conversion
    return name


def declarations(text):
    """(name, line) of every function declared or defined at namespace or class scope."""
    code = code_of(text)
    out = []
    start = 0  # where the statement being read began
    i = 0

    def note(end):
        name = declared_name(code[start:end])
        if name:
            offset = start + len(code[start:end]) - len(code[start:end].lstrip())
            out.append((name, code.count("\n", 0, offset) + 1))

    while i < len(code):
        c = code[i]
        if c == ";":
            note(i)
            start = i + 1
        elif c == "}":
            start = i + 1  # the end of a scope read into
        elif c == "(":
            i = matching(code, i, "(", ")")  # a brace inside parentheses opens nothing here
            continue
        elif c == "{":
            statement = code[start:i]
            opener = SCOPE_OPENER.search(statement)
            paren, assigned = head_of(statement)
            if opener and opener.group(1) != "enum" and not assigned and paren < 0:
                start = i + 1  # a namespace or a class: read what is inside
            elif re.match(r"\s*extern\s*$", statement):
                start = i + 1
            elif paren >= 0 and not assigned:
                note(i)  # a function's body: the declaration, then skip the body
                i = matching(code, i, "{", "}")
                start = i
                continue
            else:
                i = matching(code, i, "{", "}")  # an initializer or an enum's list
                continue
        i += 1
    return out


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def scan(root):
    """{"test-only": {name: (path, line)}, "uncalled": {name: (path, line)}}."""
    files = list(source_files(root))
    texts = {p: read(root, p) for p in files}
    product = [p for p in files if not is_test_path(p)]
    app_headers = [p for p in product if p.startswith("app" + os.sep) and p.endswith(".h")]

    declared = {}
    for path in app_headers:
        for name, line in declarations(texts[path]):
            declared.setdefault(name, (path, line))
    # Declarations and definitions are not calls: they are taken off each name's count.
    own = Counter()
    for path in product:
        own.update(name for name, _ in declarations(texts[path]) if name in declared)
    in_product, in_tests = Counter(), Counter()
    for path in files:
        words = Counter(w for w in WORD.findall(without_comments(texts[path])) if w in declared)
        (in_tests if is_test_path(path) else in_product).update(words)

    found = {kind: {} for kind in KINDS}
    for name, where in declared.items():
        if in_product[name] - own[name] > 0:
            continue
        found["test-only" if in_tests[name] > 0 else "uncalled"][name] = where
    return found


def read_allowed(path):
    """({(kind, name): reason}, [problems]) of an allow-list file."""
    allowed, problems = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            m = re.fullmatch(r"(\S+)\s+([A-Za-z_][A-Za-z0-9_]*)\s*:\s*(.*)", line)
            if not m or m.group(1) not in KINDS:
                problems.append(f"{path}:{number}: not \"test-only NAME: reason\" or \"uncalled NAME: reason\"")
                continue
            kind, name, reason = m.groups()
            if not reason.strip():
                problems.append(f"{path}:{number}: {name} is kept without a reason")
            if (kind, name) in allowed:
                problems.append(f"{path}:{number}: {name} is listed twice")
            allowed[(kind, name)] = reason
    return allowed, problems


def check(root, allowed_path):
    """The problems of the tree against the allow-list; none when they agree."""
    allowed, problems = read_allowed(allowed_path)
    found = scan(root)
    for kind in KINDS:
        for name, (path, line) in sorted(found[kind].items(), key=lambda e: e[1]):
            if (kind, name) not in allowed:
                what = "only tests call it" if kind == "test-only" else "nothing calls it"
                problems.append(f"{path}:{line}: {name}: {what}; wire it, delete it, or list it with a reason")
    for kind, name in sorted(allowed):
        if name not in found[kind]:
            problems.append(f"{allowed_path}: {kind} {name} is no longer {kind}: take it off the list")
    return problems


def main(argv):
    args = argv[1:]
    allowed = None
    if args[:1] == ["--check"]:
        if len(args) < 2:
            print("usage: test_only_functions.py --check ALLOWED [ROOT]", file=sys.stderr)
            return 2
        allowed, args = args[1], args[2:]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "..", ".."))
    if allowed:
        problems = check(root, allowed)
        for p in problems:
            print(p)
        return 1 if problems else 0
    found = scan(root)
    for kind in KINDS:
        for name, (path, line) in sorted(found[kind].items(), key=lambda e: e[1]):
            print(f"{kind} {path}:{line} {name}")
    print(f"{len(found['test-only'])} functions declared in app/ headers are named only by tests")
    print(f"{len(found['uncalled'])} functions declared in app/ headers are named nowhere else")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
