#!/usr/bin/env python3
"""Decides runs of instrbench_compare made from kept processes under each verdict rule.

Usage: tools/measure/verdict_rules.py DIR PROCESSES...
  DIR holds child<k>.txt, the outputs of measuring processes (tools/measure/child_rounds.sh).
  For each count of PROCESSES, the processes are taken in order in runs of that many (disjoint,
  the remainder left out), and each run's B/A row is decided as statistics.cpp would (rounds
  whose probe took more than 1.15 times the lowest of their process are dropped: a process
  started alone calibrates its own probe, so probes of separate processes do not compare)
  under two rules:
    rounds   each placement's 95 % interval over its rounds from every process leaves 1 out on
             one side, and every process's figure lies on that side (the rule until now);
    rounds+  each placement's 95 % interval over its rounds leaves 1 out on one side, and so
             does the 95 % interval of the median of the processes' figures;
    process  each placement's 95 % interval over its processes' medians (each of a process's
             placement with 3 kept rounds or more) leaves 1 out on one side, and so does the
             95 % interval of the median of the processes' figures;
    figures  the 99 % interval of the median of the processes' figures leaves 1 out on one
             side, and every placement's median of its rounds lies on that side (with fewer
             than 8 processes, its 95 % interval over them): statistics.cpp's rule now.
  It prints the tally of each and the range of the placements' medians of the decided runs.
"""
import math
import pathlib
import sys

CONTENDED_ABOVE = 1.15
FEWEST = 6


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def interval(values, tail=0.025):
    """statistics.cpp's MedianInterval: order statistics of the binomial, `tail` outside on
    each side."""
    v = sorted(values)
    n = len(v)
    below, j, log_choose = 0.0, 0, 0.0
    log_half = n * math.log(0.5)
    while j < n // 2:
        nxt = below + math.exp(log_choose + log_half)
        if nxt > tail:
            break
        below = nxt
        log_choose += math.log(n - j) - math.log(j + 1)
        j += 1
    low = 0 if j == 0 else j - 1
    return v[low], v[n - 1 - low]


def read_child(path):
    rounds = []
    for line in path.read_text().splitlines():
        f = line.split()
        if f and f[0] == "round":
            self_, placement, probe = int(f[1]), int(f[2]), int(f[3])
            a = int(f[4]) * int(f[5])
            other = int(f[6]) * int(f[7])
            rounds.append((self_, placement, probe, math.sqrt(other / a)))
    return rounds


def decide(run, rule, against_itself=False):
    placements = 1 + max(r[1] for p in run for r in p)
    by_placement = [[] for _ in range(placements)]
    process_medians = [[] for _ in range(placements)]
    process_figures = []
    for p in run:
        floor = min(r[2] for r in p)
        mine = [[] for _ in range(placements)]
        for self_, k, probe, ratio in p:
            if self_ != (1 if against_itself else 0) or probe > CONTENDED_ABOVE * floor:
                continue
            mine[k].append(ratio)
            by_placement[k].append(ratio)
        medians = []
        for k, ratios in enumerate(mine):
            if len(ratios) >= 3:
                medians.append(median(ratios))
                process_medians[k].append(median(ratios))
        if medians:
            process_figures.append(median(medians))
    # The placements' intervals over rounds ("rounds", "rounds+") or over processes' medians
    # ("process"); the processes agree when every one's figure lies on the side ("rounds"), or
    # when the interval of their figures' median leaves 1 out on it ("rounds+", "process").
    units = process_medians if rule == "process" else by_placement
    if rule == "rounds":
        slower = bool(process_figures) and min(process_figures) > 1
        faster = bool(process_figures) and max(process_figures) < 1
    else:
        if len(process_figures) < FEWEST:
            return "undecided", None
        low, high = interval(process_figures, 0.005 if rule == "figures" else 0.025)
        slower, faster = low > 1, high < 1
    figures = []
    for values in units:
        if len(values) < FEWEST:
            return "undecided", None
        low, high = interval(values)
        figures.append(median(values))
        if rule == "figures" and len(process_figures) >= 8:
            low = high = median(values)
        slower = slower and low > 1
        faster = faster and high < 1
    size = (min(figures), max(figures))
    return ("slower" if slower else "faster" if faster else "undecided"), size


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    folder = pathlib.Path(sys.argv[1])
    children = sorted(folder.glob("child*.txt"), key=lambda p: int(p.stem[5:]))
    processes = [read_child(p) for p in children]
    print(f"# {folder}: {len(processes)} processes")
    for count in (int(c) for c in sys.argv[2:]):
        runs = [processes[i:i + count] for i in range(0, len(processes) - count + 1, count)]
        for rule in ("rounds", "rounds+", "process", "figures"):
            for pair, itself in (("B/A", False), ("A/A", True)):
                tally, sizes = {}, []
                for run in runs:
                    verdict, size = decide(run, rule, itself)
                    tally[verdict] = tally.get(verdict, 0) + 1
                    if verdict != "undecided":
                        sizes.append(size)
                text = " ".join(f"{v} {n}/{len(runs)}" for v, n in sorted(tally.items()))
                line = f"{count:3d} processes  {rule:7s} {pair}  {text}"
                if sizes:
                    line += "   placements' medians: least %.4f-%.4f, most %.4f-%.4f" % (
                        min(s[0] for s in sizes), max(s[0] for s in sizes),
                        min(s[1] for s in sizes), max(s[1] for s in sizes))
                print(line)


if __name__ == "__main__":
    main()
