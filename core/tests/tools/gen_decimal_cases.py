#!/usr/bin/env python3
"""Writes ../data/decimal_cases.tsv: decimal operations worked out in exact rational
arithmetic (fractions.Fraction), independent of the C++ code. Run once; commit the output.

Rules encoded: coefficient below 2^96, scale 0..28, ties to even; add/sub at the larger
scale, multiply at sa+sb, both reduced (rounding) until they fit; divide exactly at the
preferred scale max(sa-sb, 0) or the first larger scale where exact, else at the largest
scale <= 28 that fits, trailing zeros stripped down to the preferred scale."""
import random
import re
from fractions import Fraction
from pathlib import Path

MAX = 2**96 - 1
MAXSCALE = 28


def text(c, s):
    neg = c < 0
    d = str(abs(c))
    if s > 0:
        d = d.rjust(s + 1, "0")
        d = d[:-s] + "." + d[-s:]
    return ("-" if neg and c != 0 else "") + d


def fit(value, start_scale):
    """Largest scale <= start_scale (capped at 28) whose half-even rounding fits."""
    s = min(start_scale, MAXSCALE)
    while s >= 0:
        c = round(value * 10**s)
        if abs(c) <= MAX:
            return c, s
        s -= 1
    return None


def parse(t):
    m = re.fullmatch(r"([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?", t)
    if not m or not (m.group(2) or m.group(3)):
        return None
    sign, ip, fp, ex = m.group(1), m.group(2), m.group(3) or "", m.group(4)
    digits = int((ip or "") + fp or "0")
    scale = len(fp) - (int(ex) if ex else 0)
    value = Fraction(digits, 10**scale) if scale >= 0 else Fraction(digits * 10**(-scale))
    if sign == "-":
        value = -value
    r = fit(value, max(scale, 0))
    if r is None:
        return None
    return r


def val(cs):
    c, s = cs
    return Fraction(c, 10**s)


def add(a, b):
    return fit(val(a) + val(b), max(a[1], b[1]))


def sub(a, b):
    return fit(val(a) - val(b), max(a[1], b[1]))


def mul(a, b):
    return fit(val(a) * val(b), a[1] + b[1])


def div(a, b):
    if b[0] == 0:
        return "divzero"
    q = val(a) / val(b)
    p = max(a[1] - b[1], 0)
    for s in range(p, MAXSCALE + 1):
        c = q * 10**s
        if c.denominator == 1:
            if abs(c.numerator) <= MAX:
                return int(c), s
            break
    for s in range(MAXSCALE, -1, -1):
        c = round(q * 10**s)
        if abs(c) <= MAX:
            while s > min(p, s) and c % 10 == 0:
                c //= 10
                s -= 1
            return c, s
    return None


def round_dp(a, dp, away):
    c, s = a
    if s <= dp:
        return a
    v = val(a) * 10**dp
    if away:
        r = int(abs(v) + Fraction(1, 2))
        r = -r if v < 0 else r
    else:
        r = round(v)
    return r, dp


def from_double(x):
    r = fit(Fraction(x), MAXSCALE)
    if r is None:
        return None
    c, s = r
    while s > 0 and c % 10 == 0:
        c //= 10
        s -= 1
    return c, s


def show(r):
    if r is None:
        return "overflow"
    if isinstance(r, str):
        return r
    return text(*r)


def rand_dec(rng):
    kind = rng.random()
    if kind < 0.3:
        c = rng.randint(0, 10**rng.randint(1, 6))
    elif kind < 0.6:
        c = rng.randint(0, 10**rng.randint(7, 18))
    elif kind < 0.85:
        c = rng.randint(0, 10**rng.randint(19, 28))
    else:
        c = rng.randint(MAX // 1000, MAX)
    s = rng.choice([0, 0, 1, 2, 2, 4, 6, 8, 10, 18, 27, 28, rng.randint(0, 28)])
    if rng.random() < 0.4:
        c = -c
    return c, s


def main():
    rng = random.Random(20261216)
    rows = []

    parse_cases = [
        "0", "-0", "-0.00", "1.50", "+3", ".5", "5.", "-12.340", "007.10",
        "79228162514264337593543950335", "79228162514264337593543950336",
        "-79228162514264337593543950335", "7.9228162514264337593543950335",
        "0.1234567890123456789012345678", "0.12345678901234567890123456785",
        "0.12345678901234567890123456775", "1.00000000000000000000000000005",
        "123456789012345678901234567.891", "1.5e3", "1.5E-3", "-2.50e+2", "1e-28",
        "1e-29", "6e-29", "5e-29", "1e28", "1e29", "0e-40", "12e0", "1.e2",
        "", "-", ".", "abc", "1.2.3", "1e", "e5", "1,5", " 1", "1 ", "--1", "0x10", "1e+",
    ]
    for t in parse_cases:
        rows.append(("parse", t, "", show(parse(t)) if parse(t) is not None else "error"))

    fixed = [
        ("div", "1", "3"), ("div", "2", "3"), ("div", "10", "3"), ("div", "100", "3"),
        ("div", "1", "4"), ("div", "1.0", "8"), ("div", "10.00", "4.0"), ("div", "6", "2"),
        ("div", "1.00", "1"), ("div", "1", "0"), ("div", "-7", "2"), ("div", "7", "-0.5"),
        ("div", "79228162514264337593543950335", "0.1"), ("div", "1", "7"),
        ("div", "5", "4.9999999999999999999999999999"), ("div", "0", "3"), ("div", "0.000", "7"),
        ("div", "2.5", "0.5"), ("div", "1", "79228162514264337593543950335"),
        ("mul", "1.5", "2.50"), ("mul", "0.1", "0.1"), ("mul", "79228162514264337593543950335", "2"),
        ("mul", "1.0000000000000000000000000001", "1.0000000000000000000000000001"),
        ("mul", "0.0000000000000000000000000001", "0.5"), ("mul", "0.0000000000000000000000000003", "0.5"),
        ("mul", "-2", "0.00"), ("mul", "123456789.123456789", "987654321.987654321"),
        ("add", "1.5", "2.25"), ("add", "79228162514264337593543950335", "1"),
        ("add", "79228162514264337593543950335", "0.4"), ("add", "79228162514264337593543950334", "0.5"),
        ("add", "7922816251426433759354395033.5", "0.05"), ("add", "1", "-1.00"),
        ("sub", "0.1", "0.3"), ("sub", "-79228162514264337593543950335", "1"),
        ("sub", "5.000", "5"),
    ]
    ops = {"add": add, "sub": sub, "mul": mul, "div": div}
    for op, a, b in fixed:
        rows.append((op, a, b, show(ops[op](parse(a), parse(b)))))

    for _ in range(400):
        op = rng.choice(["add", "sub", "mul", "div"])
        a, b = rand_dec(rng), rand_dec(rng)
        if op == "mul" and rng.random() < 0.7:
            b = (rng.randint(-10**6, 10**6), rng.randint(0, 8))
        if op == "div" and rng.random() < 0.5:
            b = (rng.randint(1, 10**5) * rng.choice([1, -1]), rng.randint(0, 6))
        rows.append((op, text(*a), text(*b), show(ops[op](a, b))))

    for a, dp in [("2.345", 2), ("2.355", 2), ("2.5", 0), ("3.5", 0), ("-2.5", 0), ("-2.345", 2),
                  ("1.23", 5), ("0.005", 2), ("-0.005", 2), ("9.995", 2), ("1.2345", 3),
                  ("79228162514264337593543950.335", 2), ("0.0000000000000000000000000005", 27)]:
        rows.append(("round_even", a, str(dp), show(round_dp(parse(a), dp, False))))
        rows.append(("round_away", a, str(dp), show(round_dp(parse(a), dp, True))))
    for _ in range(60):
        a = rand_dec(rng)
        dp = rng.randint(0, 10)
        rows.append(("round_even", text(*a), str(dp), show(round_dp(a, dp, False))))
        rows.append(("round_away", text(*a), str(dp), show(round_dp(a, dp, True))))

    for x in [0.1, 2.675, 1.5, -0.3, 1e-30, 123456.789, 1e20, 7.9e28, 8e28, 2.0**-1074,
              1.7976931348623157e308, 0.30000000000000004, -1234.5]:
        r = from_double(x)
        rows.append(("from_double", repr(x), "", show(r)))

    for _ in range(120):
        a, b = rand_dec(rng), rand_dec(rng)
        if rng.random() < 0.2:
            b = (a[0] * 10**2, a[1] + 2) if a[1] + 2 <= 28 and abs(a[0]) * 100 <= MAX else b
        va, vb = val(a), val(b)
        rows.append(("cmp", text(*a), text(*b), str((va > vb) - (va < vb))))

    out = Path(__file__).resolve().parent.parent / "data" / "decimal_cases.tsv"
    with out.open("w") as f:
        f.write("# op\ta\tb\texpected  (generated by tools/gen_decimal_cases.py)\n")
        for r in rows:
            f.write("\t".join(r) + "\n")
    print(f"{len(rows)} rows -> {out}")


if __name__ == "__main__":
    main()
