#!/usr/bin/env python3
"""Writes core/tests/data/returns_reference.json: independent reference values for the
return and risk tests.

XIRR comes from a spreadsheet (Gnumeric's ssconvert recalculating a sheet headless);
volatility and value at risk from Python's statistics module. Run once by hand and
commit the output; the tests only read the JSON.

Spreadsheets count years of 365 days; the application counts 365.25. A spreadsheet rate
r' becomes r = (1 + r')^(365.25/365) - 1 on the application's scale.

Usage: make_returns_reference.py [OUTPUT]   (needs ssconvert on PATH)
"""
import datetime as dt
import json
import math
import os
import random
import statistics
import subprocess
import sys
import tempfile

EPOCH = dt.date(1899, 12, 30)  # spreadsheet serial day 0

# name, flows (date, amount), spreadsheet guesses, expected error text of the
# application (None: a rate is expected)
XIRR_CASES = [
    ("one_year_ten_percent", [("2023-01-01", "-100"), ("2024-01-01", "110")], [None], None),
    ("leap_year", [("2024-01-01", "-100"), ("2025-01-01", "110")], [None], None),
    ("contributions_and_withdrawals",
     [("2020-01-15", "-1000"), ("2020-06-30", "-500"), ("2021-03-01", "200"),
      ("2021-09-10", "-300"), ("2022-12-31", "1800")], [None], None),
    ("loss", [("2021-03-01", "-1000"), ("2023-03-01", "500")], [None], None),
    ("earliest_not_first", [("2023-06-01", "1200"), ("2022-01-01", "-1000")], [None], None),
    ("fractional_amounts",
     [("2022-02-03", "-2500.55"), ("2022-08-19", "-120.10"), ("2023-04-28", "75.25"),
      ("2024-02-29", "2890.40")], [None], None),
    ("triple", [("2020-01-01", "-100"), ("2021-01-01", "300")], [None], None),
    # NPV roots near -50 % and +30 %: the application keeps the one nearer to zero.
    ("two_roots", [("2020-01-01", "2000"), ("2020-12-31", "-3600"), ("2021-12-31", "1300")],
     [0.1, -0.4, 0.25], None),
    # Roots near -20 % and +50 %; Newton from 10 % finds the far one, the scan the near one.
    ("two_roots_newton_far", [("2020-01-01", "2500"), ("2020-12-31", "-5750"), ("2021-12-31", "3000")],
     [0.6, -0.1], None),
    # Root far above the scanned range: Newton's rate stands alone.
    ("beyond_scan", [("2020-01-01", "-1"), ("2020-12-31", "20")], [None], None),
    ("single_flow", [("2020-01-01", "-100")], [None], "at least two cash flows required"),
    ("only_outflows", [("2020-01-01", "-100"), ("2021-01-01", "-5"), ("2021-06-01", "0")], [None],
     "cash flows must contain both inflows and outflows"),
    ("same_day", [("2020-01-01", "-100"), ("2020-01-01", "50")], [None],
     "xirr did not converge and no rate bracket found"),
]


def serial(text):
    return (dt.date.fromisoformat(text) - EPOCH).days


def sheet_xml(cases):
    cells = []
    row = 0
    formulas = []  # (case index, guess, row)
    for i, (_, flows, guesses, _) in enumerate(cases):
        first = row
        # Spreadsheets want the earliest date first; the order does not change the rate.
        for date, amount in sorted(flows, key=lambda f: f[0]):
            cells.append(f'<gnm:Cell Row="{row}" Col="0" ValueType="40">{serial(date)}</gnm:Cell>')
            cells.append(f'<gnm:Cell Row="{row}" Col="1" ValueType="40">{amount}</gnm:Cell>')
            row += 1
        rng = f"B{first + 1}:B{row},A{first + 1}:A{row}"
        for k, guess in enumerate(guesses):
            arg = "" if guess is None else f",{guess}"
            cells.append(f'<gnm:Cell Row="{first + k}" Col="2">=XIRR({rng}{arg})</gnm:Cell>')
            formulas.append((i, guess, first + k))
        row = max(row, first + len(guesses))
    xml = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">'
           '<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex>'
           '<gnm:Sheets><gnm:Sheet><gnm:Name>S</gnm:Name>'
           f'<gnm:MaxCol>3</gnm:MaxCol><gnm:MaxRow>{row + 1}</gnm:MaxRow>'
           f'<gnm:Cells>{"".join(cells)}</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n')
    return xml, formulas


def spreadsheet_rates(cases):
    xml, formulas = sheet_xml(cases)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "xirr.gnumeric")
        out = os.path.join(tmp, "xirr.csv")
        with open(src, "w") as f:
            f.write(xml)
        subprocess.run(["ssconvert", "--recalc", src, out], check=True, capture_output=True)
        with open(out) as f:
            rows = [line.rstrip("\n").split(",") for line in f]
    results = {}
    for i, guess, row in formulas:
        results.setdefault(i, []).append((guess, rows[row][2]))
    return results


def to_app_scale(sheet_rate):
    return (1 + sheet_rate) ** (365.25 / 365) - 1


def xirr_reference():
    rates = spreadsheet_rates(XIRR_CASES)
    out = []
    for i, (name, flows, _, error) in enumerate(XIRR_CASES):
        entry = {"name": name, "flows": [[d, a] for d, a in flows], "sheet": [], "roots": []}
        for guess, text in rates[i]:
            entry["sheet"].append({"guess": guess, "value": text})
            try:
                entry["roots"].append(to_app_scale(float(text)))
            except ValueError:
                pass  # #NUM! and the like
        entry["error"] = error
        out.append(entry)
    return out


def risk_reference():
    rng = random.Random(7)
    out = []
    for n in (3, 11, 21, 60, 250):
        values = [100.0]
        for _ in range(n - 1):
            values.append(values[-1] * (1 + rng.gauss(0.0004, 0.012)))
        returns = [b / a - 1 for a, b in zip(values, values[1:]) if a != 0]
        entry = {"values": values,
                 "volatility": statistics.stdev(returns) * math.sqrt(252) if len(returns) >= 2 else None,
                 "var": {}}
        for c in (0.95, 0.99, 0.5):
            if len(returns) >= 10:
                ordered = sorted(returns)
                entry["var"][str(c)] = ordered[math.floor((1 - c) * (len(returns) - 1))]
        out.append(entry)
    return out


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "data", "returns_reference.json")
    data = {"xirr": xirr_reference(), "risk": risk_reference()}
    with open(target, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
