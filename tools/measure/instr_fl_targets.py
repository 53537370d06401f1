#!/usr/bin/env python3
"""InstrFL against its targets, per family of rows, from instrbench_bench JSON runs
(tools/measure/instr_fl_targets.sh).

usage: tools/measure/instr_fl_targets.py RUN.json...

A row's figure is InstrFL's time over the other's on the same row of the same run: the other's
median bytes per tick over InstrFL's (below 1: InstrFL faster; against the floor, how many times
the floor's time InstrFL takes; "the floor over each call's bytes / strstr" is the floor's time
over strstr's, the least any SSE2 search that reads each block of its calls' bytes can take). A
family's figure is the geometric mean of its rows' figures
in one run, or its worst row (the largest figure); printed is the median over the runs, then
each run's figure. A family with no row in the runs (no stringzilla in the build) says so.
STRSTR_LABEL names strstr in the figures' names (default "strstr as dispatched").
"""

import json
import math
import os
import re
import statistics
import sys

REAL_TEXTS = ("prose", "source", "utf8", "dna", "cyrillic", "cjk")


def medians(path):
    """{(routine, workload, size): median aggregate} of one run, and the run's context."""
    with open(path) as f:
        run = json.load(f)
    rows = {}
    for b in run["benchmarks"]:
        if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            continue
        parts = b["run_name"].split("/")
        if len(parts) == 3:
            rows[tuple(parts)] = b
    return rows, run.get("context", {})


def size_of(row):
    return int(row[1]) if row[1].isdigit() else None


def real_rows(rows):
    """The real texts' geometric-mean rows of 64 KiB and more, with their floor rows."""
    out = []
    for (routine, workload, size) in rows:
        m = re.fullmatch(r"real_([a-z0-9]+)_(found|absent)_geomean", workload)
        if routine == "InstrFL" and m and m.group(1) in REAL_TEXTS and int(size) >= 65536:
            out.append(((workload, size), ("real_" + m.group(1), size)))
    return sorted(out)


def filter_rows(rows):
    return sorted((w, s) for (r, w, s) in rows if r == "InstrFL" and w.startswith("filter_"))


def small_rows(rows):
    return sorted((w, s) for (r, w, s) in rows if r == "InstrFL" and s.isdigit() and int(s) <= 4096)


def candidate_free_rows(rows):
    return sorted((w, s) for (r, w, s) in rows if r == "InstrFL" and w == "no_candidate")


def ratio(rows, peer, row, peer_row=None):
    """The other's median bytes per tick over InstrFL's on `row` (the floor's on `peer_row`)."""
    fl = rows.get(("InstrFL",) + row)
    other = rows.get((peer,) + (peer_row or row))
    if fl is None or other is None or not fl.get("bytes_per_tick") or not other.get(
            "bytes_per_tick"):
        return None
    return other["bytes_per_tick"] / fl["bytes_per_tick"]


def geomean(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return math.exp(sum(math.log(v) for v in values) / len(values))


def worst(named):
    named = [(v, n) for n, v in named if v is not None]
    return max(named) if named else (None, None)


def families(rows):
    """[(family, figure, how many rows, worst row or "")] for one run."""
    out = []
    real = real_rows(rows)
    strstr = os.environ.get("STRSTR_LABEL", "strstr as dispatched")
    for peer, label in (("strstr", strstr), ("stringzilla", "stringzilla (AVX2)"),
                        ("floor", "floor")):
        values = [ratio(rows, peer, row, floor if peer == "floor" else None)
                  for row, floor in real]
        value, name = worst(zip(("/".join(r) for r, _ in real), values))
        out.append(("(a) real texts >= 64 KiB, InstrFL / %s" % label, geomean(values),
                    sum(v is not None for v in values), name))
    # The floor over each call's own bytes (floor/real_<text>_<found|absent>_geomean rows), and
    # what it leaves strstr: the least time over strstr's of an SSE2 search that reads each block
    # of its calls' bytes once, with no setup and no filter.
    values = [ratio(rows, "floor", row) for row, _ in real]
    value, name = worst(zip(("/".join(r) for r, _ in real), values))
    out.append(("(a) real texts >= 64 KiB, InstrFL / the floor over each call's bytes",
                geomean(values), sum(v is not None for v in values), name))
    values = []
    for row, _ in real:
        floor, other = rows.get(("floor",) + row), rows.get(("strstr",) + row)
        values.append(other["bytes_per_tick"] / floor["bytes_per_tick"]
                      if floor and other and floor.get("bytes_per_tick") else None)
    out.append(("(a) real texts >= 64 KiB, the floor over each call's bytes / %s" % strstr,
                geomean(values), sum(v is not None for v in values), ""))
    fil = filter_rows(rows)
    values = [ratio(rows, "strstr", row) for row in fil]
    value, name = worst(zip(("/".join(r) for r in fil), values))
    out.append(("(b) filter-defeating rows, InstrFL / strstr, geometric mean", geomean(values),
                sum(v is not None for v in values), name))
    out.append(("(b) filter-defeating rows, InstrFL / strstr, worst row", value,
                sum(v is not None for v in values), name))
    for title, chosen in (("(c) texts <= 4 KiB", small_rows(rows)),
                          ("(d) Mainstr/sum", [("Mainstr", "sum")]),
                          ("(e) candidate-free text (no_candidate)", candidate_free_rows(rows))):
        values = [ratio(rows, "InstrQV", row) for row in chosen]
        value, name = worst(zip(("/".join(r) for r in chosen), values))
        out.append(("%s, InstrFL / InstrQV" % title, geomean(values),
                    sum(v is not None for v in values), name if len(chosen) > 1 else ""))
    # The other new rows, for the record.
    for row in (("prose_frequent4", "65536"), ("prose_rare16_absent", "8388608")):
        for peer in ("strstr", "InstrQV", "floor"):
            value = ratio(rows, peer, row)
            out.append(("    %s, InstrFL / %s" % ("/".join(row), peer), value,
                        int(value is not None), ""))
    return out


def show(value):
    return "%.3f" % value if value is not None else "n/a"


def main(paths):
    if not paths:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    runs = []
    context = {}
    for path in paths:
        rows, context = medians(path)
        runs.append(families(rows))
    print("processor: %s; build: %s" % (context.get("processor", "?"), context.get("build", "?")))
    print("figure: InstrFL's time over the other's on the same row (the other's median bytes per")
    print("tick over InstrFL's; below 1: InstrFL faster), geometric mean over the family's rows")
    print("or its worst row; median of %d runs, then each run's figure." % len(runs))
    print()
    width = max(len(name) for name, _, _, _ in runs[0])
    print("%-*s  %7s  %-24s  %4s  %s" % (width, "family", "median", "runs", "rows", "worst row"))
    for k, (name, _, count, _) in enumerate(runs[0]):
        values = [run[k][1] for run in runs]
        present = [v for v in values if v is not None]
        median = statistics.median(present) if present else None
        worst_rows = {run[k][3] for run in runs if run[k][3]}
        print("%-*s  %7s  %-24s  %4d  %s" % (width, name, show(median),
                                            " ".join(show(v) for v in values), count,
                                            ", ".join(sorted(worst_rows))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
