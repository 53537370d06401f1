#!/bin/sh
# InstrFL's targets, side by side in one benchmark run: InstrFL, InstrQV, strstr and stringzilla
# (configure with -DINSTRBENCH_STRINGZILLA_DIR=... so it is there) on the real texts' rows of
# every length 4 to 64 at 4 KiB, 64 KiB and 1 MiB (a per-length row runs only when the filter
# names it), Mainstr/sum, the clean scan, aaa...ab and the rare-byte prose of 256 B and 4 KiB.
# RUNS runs (default 3), each JSON kept; the ratios are computed by tools/measure/fl_targets.py.
# Usage: tools/measure/fl_targets.sh [build dir] [out dir]  (default build/default,
# docs/results/measure). Takes about 2 minutes a run.
set -eu
build=${1:-build/default}
out=${2:-docs/results/measure}
runs=${RUNS:-3}
filter='^(InstrFL|InstrQV|strstr|stringzilla)/(real_[a-z0-9]+_(found|absent)(4|8|16|32|64)/(4096|65536|1048576)|Mainstr/sum|no_candidate/(65536|1048576)|adversarial/4096|prose_rare16_(end|absent)/(256|4096))$'
files=
i=1
while [ $i -le "$runs" ]; do
    json=$out/fl_targets_$i.json
    "$build/instrbench_bench" --benchmark_filter="$filter" --benchmark_out="$json" \
        --benchmark_out_format=json > /dev/null
    # Only the median rows are kept, to keep the file small.
    python3 - "$json" <<'PY'
import json, sys
path = sys.argv[1]
run = json.load(open(path))
run["benchmarks"] = [b for b in run["benchmarks"] if b.get("aggregate_name") == "median"]
json.dump(run, open(path, "w"), indent=0)
PY
    files="$files $json"
    i=$((i + 1))
done
python3 tools/measure/fl_targets.py $files
