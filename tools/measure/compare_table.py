#!/usr/bin/env python3
"""Markdown tables from the saved reports of instrbench_compare (the tools/measure/*.sh outputs).

usage: tools/measure/compare_table.py [--summary | --pivot] REPORT.txt...

One row per workload of each comparison ("== A B ..." heading in the report): the ratio B / A,
its 95 % interval, the placement spread, the verdict, and the same run's A/A ratio; a
comparison that ended with the host contended (exit 3) says so. With --summary: one row per
comparison and workload named outright, the real-text sets of a size folded into one cell
(the least and the most of their ratios, and their verdicts counted). With --pivot: one row per
workload, one column per comparison of every report: "ratio (interval) verdict".
"""

import re
import sys

ROW = re.compile(r"^(\S+)?\s+(B/A|A/A)\s+([\d.]+)\s+([\d.]+-[\d.]+)\s+([\d.]+-[\d.]+)\s+([\d.]+)\s+(\d+)\s+(\S+)")


def sections(path):
    title, rows, code = None, [], None
    workload = None
    for line in open(path, errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("== "):
            if title:
                yield title, rows, code
            title, rows, code, workload = line[3:], [], None, None
            continue
        m = re.match(r"^\(exit (\d+)\)$", line)
        if m:
            code = int(m.group(1))
            continue
        m = ROW.match(line)
        if m and title:
            if m.group(1):
                workload = m.group(1)
            if m.group(2) == "B/A":
                rows.append({"workload": workload, "ratio": m.group(3), "interval": m.group(4),
                             "processes": m.group(5), "placement": m.group(6),
                             "rounds": m.group(7), "verdict": m.group(8), "aa": ""})
            elif rows:
                rows[-1]["aa"] = m.group(3)
    if title:
        yield title, rows, code


def summary(paths):
    print("| report | comparison | workload | B/A | 95 % interval | verdict |")
    print("|---|---|---|---|---|---|")
    for path in paths:
        name = path.rsplit("/", 1)[-1].removesuffix(".txt")
        for title, rows, code in sections(path):
            note = "" if code in (0, None) else f" (exit {code})"
            real = {}
            for r in rows:
                m = re.match(r"^real_\w+_(found|absent)/(\d+)$", r["workload"])
                if m:
                    real.setdefault(m.group(2), []).append(r)
                    continue
                print(f"| {name} | {title}{note} | {r['workload']} | {r['ratio']} | "
                      f"{r['interval']} | {r['verdict']} |")
            for size, group in real.items():
                ratios = [float(r["ratio"]) for r in group]
                counts = {}
                for r in group:
                    counts[r["verdict"]] = counts.get(r["verdict"], 0) + 1
                verdicts = ", ".join(f"{n} {v}" for v, n in sorted(counts.items()))
                print(f"| {name} | {title}{note} | {len(group)} real sets/{size} | "
                      f"{min(ratios):.4f}–{max(ratios):.4f} | | {verdicts} |")


def pivot(paths):
    columns, cells, workloads = [], {}, []
    for path in paths:
        name = path.rsplit("/", 1)[-1].removesuffix(".txt")
        for title, rows, code in sections(path):
            column = f"{name}: {title}" + ("" if code in (0, None) else f" (exit {code})")
            columns.append(column)
            for r in rows:
                if r["workload"] not in workloads:
                    workloads.append(r["workload"])
                cells[(column, r["workload"])] = f"{r['ratio']} ({r['interval']}) {r['verdict']}"
    print("| workload | " + " | ".join(columns) + " |")
    print("|---|" + "---|" * len(columns))
    for w in workloads:
        print(f"| {w} | " + " | ".join(cells.get((c, w), "") for c in columns) + " |")


def main(paths):
    if paths and paths[0] == "--pivot":
        pivot(paths[1:])
        return
    if paths and paths[0] == "--summary":
        summary(paths[1:])
        return
    for path in paths:
        print(f"\n`{path}`\n")
        print("| comparison | workload | B/A | 95 % interval | placement spread | verdict | A/A |")
        print("|---|---|---|---|---|---|---|")
        for title, rows, code in sections(path):
            note = "" if code in (0, None) else f" (exit {code}{', contended' if code == 3 else ''})"
            if not rows:
                print(f"| {title}{note} | – | | | | | |")
            for r in rows:
                print(f"| {title}{note} | {r['workload']} | {r['ratio']} | {r['interval']} | "
                      f"{r['placement']} | {r['verdict']} | {r['aa']} |")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    main(sys.argv[1:])
