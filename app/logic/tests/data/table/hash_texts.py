#!/usr/bin/env python3
"""Reference values for the table's text hash: SipHash-1-3 with a zero key over each
text's UTF-8 bytes followed by one 0xFF byte. Written apart from the C++ code; run it to
regenerate hash_texts.txt (one line per case: the hash in hex, then a tab before each
text; texts hold no tab or line feed)."""

import os
import subprocess
import sys

MASK = (1 << 64) - 1


def rotl(x, b):
    return ((x << b) | (x >> (64 - b))) & MASK


def sipround(v0, v1, v2, v3):
    v0 = (v0 + v1) & MASK
    v1 = rotl(v1, 13) ^ v0
    v0 = rotl(v0, 32)
    v2 = (v2 + v3) & MASK
    v3 = rotl(v3, 16) ^ v2
    v0 = (v0 + v3) & MASK
    v3 = rotl(v3, 21) ^ v0
    v2 = (v2 + v1) & MASK
    v1 = rotl(v1, 17) ^ v2
    v2 = rotl(v2, 32)
    return v0, v1, v2, v3


def siphash13(data, k0=0, k1=0):
    v0 = k0 ^ 0x736F6D6570736575
    v1 = k1 ^ 0x646F72616E646F6D
    v2 = k0 ^ 0x6C7967656E657261
    v3 = k1 ^ 0x7465646279746573
    n = len(data)
    tail = n - n % 8
    blocks = [int.from_bytes(data[i:i + 8], "little") for i in range(0, tail, 8)]
    blocks.append(int.from_bytes(data[tail:], "little") | ((n & 0xFF) << 56))
    for m in blocks:
        v3 ^= m
        v0, v1, v2, v3 = sipround(v0, v1, v2, v3)
        v0 ^= m
    v2 ^= 0xFF
    for _ in range(3):
        v0, v1, v2, v3 = sipround(v0, v1, v2, v3)
    return v0 ^ v1 ^ v2 ^ v3


def hash_texts(texts):
    return siphash13(b"".join(t.encode("utf-8") + b"\xff" for t in texts))


CASES = [
    [],
    [""],
    ["", ""],
    ["AAPL"],
    ["AAPL", "Apple Inc.", "10", "$1,234.56"],
    ["a", "bc"],
    ["ab", "c"],
    ["Caf\u00e9 \u2022\u2022\u2022\u2022\u2022", "\u20ac0.0042"],
    ["exactly7", "x"],
    ["a longer text that runs past several eight-byte blocks of input"],
]


def python_builtin(data):
    # Python 3.11+ hashes bytes with SipHash-1-3; PYTHONHASHSEED=0 makes its key zero.
    code = "import sys; print(hash(bytes.fromhex(sys.argv[1])))"
    env = dict(os.environ, PYTHONHASHSEED="0")
    out = int(subprocess.check_output([sys.executable, "-c", code, data.hex()], env=env))
    return out & MASK


if __name__ == "__main__":
    for texts in CASES:
        h = hash_texts(texts)
        data = b"".join(t.encode("utf-8") + b"\xff" for t in texts)
        if sys.version_info >= (3, 11) and data:
            assert python_builtin(data) in (h, (h - 1) & MASK), texts  # Python maps -1 to -2
        print(format(h, "x") + "".join("\t" + t for t in texts))
