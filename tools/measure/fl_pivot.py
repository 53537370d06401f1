#!/usr/bin/env python3
"""The real-text table of docs/measurements.md from tools/measure/fl_targets.sh's table.

usage: tools/measure/fl_pivot.py [SUMMARY.md]
       (default: the newest docs/results/measure/fl_targets/<date>_<machine>.md)

Rows: text and found/absent (and the 4 texts' geometric mean); columns: size and peer; cells:
the median of the runs' InstrFL / peer (geometric mean over lengths 4 to 64), least–most below.
"""

import os
import re
import statistics
import sys

if len(sys.argv) > 1:
    path = sys.argv[1]
else:
    folder = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(
        __file__)))), "docs", "results", "measure", "fl_targets")
    names = sorted(n for n in os.listdir(folder) if re.fullmatch(r"\d{4}-\d\d-\d\d_[^_]+\.md", n))
    if not names:
        sys.exit(f"fl_pivot.py: no <date>_<machine>.md in {folder}")
    path = os.path.join(folder, names[-1])
cells = {}
for line in open(path):
    parts = [p.strip() for p in line.strip().strip("|").split("|")]
    if not parts or not parts[0].startswith("real"):
        continue
    runs = [float(v) for v in parts[1:-1] if v not in ("", "–")]
    cells[parts[0]] = (statistics.median(runs), min(runs), max(runs))
peers = ("strstr", "InstrQV", "stringzilla")
sizes = ("65536", "1048576", "4096")
columns = [(s, p) for s in sizes for p in peers]
label = {"65536": "64 KiB", "1048576": "1 MiB", "4096": "4 KiB"}
print("| text | " + " | ".join(f"{label[s]} ÷ {p}" for s, p in columns) + " |")
print("|---|" + "---:|" * len(columns))
for kind in ("found", "absent", "found+absent"):
    for text in ("prose", "source", "utf8", "dna", "4 texts"):
        if kind == "found+absent" and text != "4 texts":
            continue
        row = []
        for s, p in columns:
            name = f"real, 4 texts, {kind} {s} / {p}" if text == "4 texts" else f"real {text} {kind} {s} / {p}"
            m, lo, hi = cells.get(name, (None, None, None))
            row.append("" if m is None else f"{m:.3f} ({lo:.3f}–{hi:.3f})")
        name_ = f"**{text} {kind}**" if text == "4 texts" else f"{text} {kind}"
        print(f"| {name_} | " + " | ".join(row) + " |")
