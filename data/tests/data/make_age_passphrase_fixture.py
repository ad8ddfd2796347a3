#!/usr/bin/env python3
"""Makes passphrase.age with the age tool's passphrase mode.

`age -p` reads the passphrase from a terminal, so this drives it through a pty.
Run from this folder: python3 make_age_passphrase_fixture.py
"""
import os
import pty
import sys

PASSPHRASE = b"correct horse battery staple"
PLAINTEXT = b"portfolio at rest\nline two\n"

here = os.path.dirname(os.path.abspath(__file__))
plain_path = os.path.join(here, "passphrase.txt")
out_path = os.path.join(here, "passphrase.age")
with open(plain_path, "wb") as f:
    f.write(PLAINTEXT)

pid, fd = pty.fork()
if pid == 0:
    os.execvp("age", ["age", "-p", "-o", out_path, plain_path])

seen = b""
answered = 0
while True:
    try:
        chunk = os.read(fd, 1024)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
    # One answer per prompt: the passphrase, then its confirmation.
    while seen.count(b"passphrase") > answered:
        os.write(fd, PASSPHRASE + b"\n")
        answered += 1
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
