#!/bin/sh
# The tables of docs/measurements.md, from the raw outputs in docs/results/measure.
# Usage: tools/measure/tables.sh > /tmp/tables.md
set -eu
R=docs/results/measure
t=tools/measure/compare_table.py
echo "## Devices (summary)"
python3 $t --summary $R/devices_gcc64.txt $R/devices_clang64.txt $R/devices_i686.txt $R/devices_wine.txt
for f in $R/devices_*_2.txt; do [ -f "$f" ] && python3 $t --summary "$f"; done
echo
echo "## Before/after"
python3 tools/measure/before_after_table.py
python3 $t --pivot $R/before_after_gcc64.txt $R/before_after_clang64.txt
echo
echo "## InstrFL by the comparison"
tools/measure/fl_compare_table.sh
for f in $R/fl_compare_*.txt; do python3 $t --summary "$f"; done
