#!/usr/bin/env python3
"""Lists the functions declared in app/ headers that only tests name.

A function a header declares but nothing outside tests/ folders calls is either a part the
window forgot to wire (the tests then cover a copy the window does not run) or one nobody
needs. This reads the tree as text: Universal Ctags finds the declarations and the
definitions, and a word scan counts every other place a name occurs. A name used anywhere
else (an overload, a member of the same name) counts as used, so the list errs on the side
of leaving a function out; a name only a comment mentions does not.

    tests/test_only/test_only_functions.py [ROOT]      # prints "path:line name", then the count
"""

import os
import re
import subprocess
import sys
from collections import Counter, defaultdict

WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# Comments first, so a name a comment mentions is not taken for a call; string and character
# literals are matched only so that a "//" inside one is not read as a comment.
CODE_PARTS = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def without_comments(text):
    return CODE_PARTS.sub(lambda m: " " if m.group(0)[0] == "/" else m.group(0), text)


SOURCE = (".h", ".cpp")
SKIP_DIRS = {"build", "node_modules", ".git"}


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


def tags(root, paths, kinds):
    """(name, kind, line, path) of every tag of the kinds in the files."""
    if not paths:
        return []
    out = subprocess.run(
        ["ctags", "-x", "--language-force=c++", "--c++-kinds=" + kinds, "--_xformat=%N\t%K\t%n\t%F", "-L", "-"],
        input="\n".join(paths), capture_output=True, text=True, cwd=root, check=True).stdout
    result = []
    for line in out.splitlines():
        name, kind, number, path = line.split("\t", 3)
        result.append((name, kind, int(number), path))
    return result


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    files = list(source_files(root))
    app_headers = [p for p in files if p.startswith("app" + os.sep) and p.endswith(".h") and not is_test_path(p)]
    declared = [t for t in tags(root, app_headers, "pf") if not t[0].startswith("operator")]

    product = [p for p in files if not is_test_path(p)]
    # Declarations and definitions are not calls: they are taken off each name's count.
    own = Counter(t[0] for t in tags(root, product, "pf"))
    in_product, in_tests = Counter(), Counter()
    names = {t[0] for t in declared}
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            words = Counter(w for w in WORD.findall(without_comments(f.read())) if w in names)
        (in_tests if is_test_path(path) else in_product).update(words)

    found = defaultdict(list)
    for name, _, line, path in declared:
        if in_product[name] - own[name] <= 0 and in_tests[name] > 0:
            found[name].append((path, line))
    for name in sorted(found, key=lambda n: found[n][0]):
        path, line = found[name][0]
        print(f"{path}:{line} {name}")
    print(f"{len(found)} functions declared in app/ headers are named only by tests")


if __name__ == "__main__":
    main()
