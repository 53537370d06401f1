#!/usr/bin/env python3
"""Decides the B/A rows of kept runs again with a smallest change, from their JSON.

Usage: tools/measure/verdict_margin.py MARGIN[,MARGIN...] SET_DIR...
  SET_DIR holds run<k>.json (tools/measure/verdict_targets.sh's $RAW). A row is "slower" when
  its processes' interval (process_low) lies above 1 + MARGIN and every placement's median above
  1, "faster" when process_high lies below 1 - MARGIN and every placement's median below 1, as
  statistics.cpp decides with 8 processes or more. Prints each set's tally for each margin.
"""
import json
import pathlib
import sys


def decide(row, margin):
    ratios = [p["ratio"] for p in row["placements"]]
    if row["process_low"] is None or any(r is None for r in ratios) or row["verdict"] == "contended":
        return row["verdict"]
    if row["process_low"] > 1 + margin and all(r > 1 for r in ratios):
        return "slower"
    if row["process_high"] < 1 - margin and all(r < 1 for r in ratios):
        return "faster"
    return "undecided"


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    margins = [float(m) for m in sys.argv[1].split(",")]
    for folder in sys.argv[2:]:
        rows = []
        for path in sorted(pathlib.Path(folder).glob("run*.json")):
            doc = json.loads(path.read_text())
            # {"context": ..., "figures": [...]}; runs from before the machine was named hold
            # the figures alone.
            figures = doc["figures"] if isinstance(doc, dict) else doc
            rows += [r for r in figures if r["a"] != r["b"]]
        for margin in margins:
            tally = {}
            for row in rows:
                verdict = decide(row, margin)
                tally[verdict] = tally.get(verdict, 0) + 1
            text = " ".join(f"{v} {n}/{len(rows)}" for v, n in sorted(tally.items()))
            print(f"{folder}  margin {margin:.3f}: {text}")


if __name__ == "__main__":
    main()
