#!/usr/bin/env python3
"""The B/A rounds of measuring processes by the host's state in each: the median ratio of the
rounds whose probe came within 1.15 times the lowest of their process (the rounds the comparison
keeps), of the others (the ones it drops), and of those over 1.4 times (a busy host).

Usage: tools/measure/round_states.py DIR
  DIR holds child<k>.txt (tools/measure/child_rounds.sh, best with --contended-above=100 so that
  each process takes its rounds whatever the host does). A change whose cost is work the
  processor overlaps with the routine's reads larger in the busy rounds than in the quiet ones;
  a harness that keeps every pass reads it between the two.
"""
import math
import pathlib
import statistics
import sys

CONTENDED_ABOVE = 1.15
BUSY_ABOVE = 1.4


def rounds_of(path):
    # "round <self> <placement> <probe> <a1> <a2> <b1> <b2>" (compare/protocol.cpp)
    rounds = []
    for line in path.read_text().splitlines():
        words = line.split()
        if len(words) == 8 and words[0] == "round" and words[1] == "0":
            probe, a1, a2, b1, b2 = (int(w) for w in words[3:])
            rounds.append((probe, math.sqrt(b1 * b2 / (a1 * a2))))
    return rounds


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    states = {"quiet": [], "dropped": [], "busy": []}
    for path in sorted(pathlib.Path(sys.argv[1]).glob("child*.txt")):
        rounds = rounds_of(path)
        if not rounds:
            continue
        lowest = min(probe for probe, _ in rounds)
        for probe, ratio in rounds:
            over = probe / lowest
            states["quiet" if over <= CONTENDED_ABOVE else "dropped"].append(ratio)
            if over > BUSY_ABOVE:
                states["busy"].append(ratio)
    for name, label in (("quiet", f"probe <= {CONTENDED_ABOVE} x lowest (kept)"),
                        ("dropped", f"probe > {CONTENDED_ABOVE} x lowest (dropped)"),
                        ("busy", f"probe > {BUSY_ABOVE} x lowest")):
        ratios = states[name]
        figure = f"{statistics.median(ratios):.4f}" if ratios else "-"
        print(f"{label:36s} {len(ratios):5d} rounds  B/A {figure}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
