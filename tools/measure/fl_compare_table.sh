#!/bin/sh
# The paired-comparison table of InstrFL in docs/measurements.md, from tools/measure/fl_compare.sh's
# reports of the 32-bit builds, with the geometric mean of the 8 real-text sets of each size.
# Usage: tools/measure/fl_compare_table.sh [GCC 32 report] [MinGW+wine report]  (default: the
# newest docs/results/measure/fl_compare/<date>_<machine>_i686.txt and ..._wine.txt)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
R=$root/docs/results/measure/fl_compare
newest() {
    ls "$R" 2>/dev/null | grep -E "^[0-9]{4}-[0-9]{2}-[0-9]{2}_[^_]+_$1\.txt\$" | sort | tail -n 1 |
        sed "s#^#$R/#"
}
i686=${1:-$(newest i686)}
wine=${2:-$(newest wine)}
# compare_table.py names each column by its report's file name, less .txt.
i686_name=$(basename "$i686" .txt)
wine_name=$(basename "$wine" .txt)
python3 "$root/tools/measure/compare_table.py" --pivot "$i686" "$wine" |
    sed -e "s/$i686_name: /GCC 32: /g" -e "s/$wine_name: /MinGW+wine: /g" \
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
