#!/bin/sh
# The tables of docs/measurements.md, from the summaries in docs/results/measure (the newest of
# each build) and, for the first set of the device comparisons, which newer sets replaced, from
# git history (the reports as of the commits that wrote them).
# Usage: tools/measure/tables.sh > /tmp/tables.md
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
R=$root/docs/results/measure
t=$root/tools/measure/compare_table.py

# newest FOLDER LABEL: the newest <date>_<machine>[_<LABEL>].txt in FOLDER ("" for build/default).
newest() {
    ls "$1" 2>/dev/null | grep -E "^[0-9]{4}-[0-9]{2}-[0-9]{2}_[^_]+${2:+_$2}\.txt\$" | sort |
        tail -n 1 | sed "s#^#$1/#"
}

echo "## Devices (summary), the newest report of each build"
# shellcheck disable=SC2046 # one path per build, none with spaces
python3 "$t" --summary $(newest "$R/devices" "") $(newest "$R/devices" clang64) \
    $(newest "$R/devices" i686) $(newest "$R/devices" wine)
echo
echo "## Devices (summary), the first set, from git history"
if git -C "$root" cat-file -e f737d17 2>/dev/null; then
    first=$(mktemp -d)
    for pair in gcc64:2f4abd5 clang64:2f4abd5 i686:f737d17 wine:f737d17; do
        git -C "$root" show "${pair#*:}:bench/results/measure/devices_${pair%%:*}.txt" \
            > "$first/devices_${pair%%:*}.txt"
    done
    python3 "$t" --summary "$first/devices_gcc64.txt" "$first/devices_clang64.txt" \
        "$first/devices_i686.txt" "$first/devices_wine.txt"
    rm -rf "$first"
else
    echo "(this checkout lacks commits 2f4abd5 and f737d17: a shallow clone?)"
fi
echo
echo "## Before/after"
python3 "$root/tools/measure/before_after_table.py"
python3 "$t" --pivot $(newest "$R/before_after" "") $(newest "$R/before_after" clang64)
echo
echo "## InstrFL by the comparison"
"$root/tools/measure/fl_compare_table.sh"
for f in $(newest "$R/fl_compare" i686) $(newest "$R/fl_compare" wine); do
    python3 "$t" --summary "$f"
done
