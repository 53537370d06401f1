#!/usr/bin/env python3
"""InstrFL's target ratios from instrbench_bench JSON runs (tools/measure/fl_targets.sh).

usage: tools/measure/fl_targets.py RUN.json...

Each figure is InstrFL's median ticks per call divided by the peer's on the same row (below 1:
InstrFL faster); a set's figure is the geometric mean of those ratios over the pattern lengths
4 to 64 that both routines have. One column per run, then the least and the most of the runs.
"""

import json
import math
import re
import sys

LENGTHS = (4, 8, 16, 32, 64)
TEXTS = ("prose", "source", "utf8", "dna")


def medians(path):
    """{(routine, row): {counter: value}} of the median aggregates."""
    with open(path) as f:
        run = json.load(f)
    out = {}
    for b in run["benchmarks"]:
        if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "median":
            continue
        routine, row = b["run_name"].split("/", 1)
        out[(routine, row)] = b
    return out


def ratio(m, peer, row, counter="ticks"):
    a, b = m.get(("InstrFL", row)), m.get((peer, row))
    if a is None or b is None:
        return None
    return a[counter] / b[counter]


def geomean(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return math.exp(sum(math.log(v) for v in values) / len(values))


def set_ratio(m, peer, text, kind, size):
    return geomean(ratio(m, peer, f"real_{text}_{kind}{n}/{size}") for n in LENGTHS)


def figures(m):
    rows = []
    for peer in ("strstr", "InstrQV", "stringzilla"):
        for size in (65536, 1048576, 4096):
            for kind in ("found", "absent"):
                per_text = [set_ratio(m, peer, t, kind, size) for t in TEXTS]
                for t, v in zip(TEXTS, per_text):
                    rows.append((f"real {t} {kind} {size} / {peer}", v))
                rows.append((f"real, 4 texts, {kind} {size} / {peer}", geomean(per_text)))
            both = [set_ratio(m, peer, t, k, size) for t in TEXTS for k in ("found", "absent")]
            rows.append((f"real, 4 texts, found+absent {size} / {peer}", geomean(both)))
    for peer in ("InstrQV", "strstr", "stringzilla"):
        rows.append((f"Mainstr/sum / {peer}", ratio(m, peer, "Mainstr/sum")))
    for size in (65536, 1048576):
        row = f"no_candidate/{size}"
        for peer in ("InstrQV", "strstr", "stringzilla"):
            rows.append((f"{row} ticks per block / {peer}", ratio(m, peer, row, "ticks_per_block")))
        fl = m.get(("InstrFL", row))
        rows.append((f"{row} InstrFL ticks per block", fl["ticks_per_block"] if fl else None))
    for row in ("adversarial/4096", "prose_rare16_end/256", "prose_rare16_absent/256",
                "prose_rare16_end/4096", "prose_rare16_absent/4096"):
        rows.append((f"{row} / strstr", ratio(m, "strstr", row)))
    return rows


def main(paths):
    runs = [figures(medians(p)) for p in paths]
    names = [name for name, _ in runs[0]]
    print("| figure (InstrFL / peer) | " + " | ".join(f"run {k + 1}" for k in range(len(runs)))
          + " | least–most |")
    print("|---|" + "---|" * (len(runs) + 1))
    for i, name in enumerate(names):
        values = [r[i][1] for r in runs]
        if all(v is None for v in values):
            continue
        cells = ["–" if v is None else f"{v:.3f}" for v in values]
        present = [v for v in values if v is not None]
        print(f"| {name} | " + " | ".join(cells) + f" | {min(present):.3f}–{max(present):.3f} |")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    main(sys.argv[1:])
