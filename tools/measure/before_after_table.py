#!/usr/bin/env python3
"""The before/after table of docs/measurements.md from tools/measure/before_after.sh's reports.

usage: tools/measure/before_after_table.py [GCC report] [clang report]
       (default: the newest docs/results/measure/before_after/<date>_<machine>.txt, the GCC
       64-bit build's, and the clang build's <date>_<machine>_clang64.txt beside it)

Columns: today's InstrQV over each earlier revision, per build; F faster, S slower, u undecided,
c contended. Then strstr and string_view_find over InstrQV on Mainstr/sum.
"""

import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the checkout
sys.path.insert(0, here)
import compare_table as ct  # noqa: E402 (beside this file)

folder = os.path.join(os.path.dirname(os.path.dirname(here)), "docs", "results", "measure",
                      "before_after")
if len(sys.argv) > 1:
    gcc = sys.argv[1]
else:
    names = sorted(n for n in os.listdir(folder) if re.fullmatch(r"\d{4}-\d\d-\d\d_[^_]+\.txt", n))
    if not names:
        sys.exit(f"before_after_table.py: no <date>_<machine>.txt in {folder}")
    gcc = os.path.join(folder, names[-1])
clang = sys.argv[2] if len(sys.argv) > 2 else gcc.removesuffix(".txt") + "_clang64.txt"
reports = {"gcc64": gcc, "clang64": clang}
mark = {"faster": "F", "slower": "S", "undecided": "u", "contended": "c"}
columns, cells, workloads = [], {}, []
for build, name in (("GCC", "gcc64"), ("clang", "clang64")):
    for title, rows, code in ct.sections(reports[name]):
        a, b = title.split()[:2]
        column = f"{build}: {b} ÷ {a}".replace("InstrQV@", "")
        columns.append(column)
        for r in rows:
            if r["workload"] not in workloads:
                workloads.append(r["workload"])
            cells[(column, r["workload"])] = f"{float(r['ratio']):.3f} {mark[r['verdict']]}"
revisions = [c for c in columns if "strstr" not in c and "string_view" not in c]
print("| workload | " + " | ".join(revisions) + " |")
print("|---|" + "---:|" * len(revisions))
for w in workloads:
    print(f"| {w} | " + " | ".join(cells.get((c, w), "") for c in revisions) + " |")
print()
print("| build | strstr ÷ InstrQV, Mainstr/sum | string_view_find ÷ InstrQV, Mainstr/sum |")
print("|---|---:|---:|")
for build in ("GCC", "clang"):
    s = cells[(f"{build}: strstr ÷ InstrQV", "Mainstr/sum")]
    v = cells[(f"{build}: string_view_find ÷ InstrQV", "Mainstr/sum")]
    print(f"| {build} | {s} (InstrQV ÷ strstr {1 / float(s.split()[0]):.3f}) | {v} "
          f"(InstrQV ÷ string_view_find {1 / float(v.split()[0]):.3f}) |")
