#!/bin/sh
# The paired-comparison table of InstrFL in docs/measurements.md, from tools/measure/fl_compare.sh's
# reports of the 32-bit builds, with the geometric mean of the 8 real-text sets of each size.
# Usage: tools/measure/fl_compare_table.sh [results dir]
set -eu
R=${1:-docs/results/measure}
python3 tools/measure/compare_table.py --pivot "$R/fl_compare_i686.txt" "$R/fl_compare_wine.txt" |
    sed -e 's/fl_compare_i686: /GCC 32: /g' -e 's/fl_compare_wine: /MinGW+wine: /g' \
        -e 's/InstrQV InstrFL ([^)]*)/InstrFL ÷ InstrQV/g' -e 's/InstrQV InstrFL/InstrFL ÷ InstrQV/g' \
        -e 's/strstr InstrFL ([^)]*)/InstrFL ÷ strstr/g' -e 's/strstr InstrFL/InstrFL ÷ strstr/g' |
    sed -E 's/ \(([0-9.]+-[0-9.]+)\) / /g' > /tmp/fl_compare_table.$$
cat /tmp/fl_compare_table.$$
python3 - /tmp/fl_compare_table.$$ <<'PY'
import math, re, sys
rows = [l.strip().strip("|").split("|") for l in open(sys.argv[1]) if l.startswith("| real_")]
for size in ("4096", "65536"):
    for kind in ("found", "absent"):
        group = [r for r in rows if re.match(rf"\s*real_\w+_{kind}/{size}\s*$", r[0])]
        means = []
        for c in range(1, len(group[0])):
            v = [float(r[c].split()[0]) for r in group]
            means.append(f"{math.exp(sum(map(math.log, v)) / len(v)):.3f}")
        print(f"| **geomean, 4 texts {kind}/{size}** | " + " | ".join(means) + " |")
PY
rm -f /tmp/fl_compare_table.$$
