#!/bin/sh
# glibc's strstr at each width it can be held to, against InstrQV on Mainstr/sum: for each of
# --peer-width=native, avx2 and sse2, one comparison (instrbench_compare InstrQV strstr: B/A is
# strstr's ticks over InstrQV's) and the benchmark's two rows in one process, interleaved, with
# their median ticks per call and the ratio of the medians. Every run is pinned to CORES.
#
# Usage: tools/measure/peer_width.sh BUILD [CORES]
#   BUILD  the build folder that holds instrbench_compare and instrbench_bench (build/default)
#   CORES  a taskset list of processors (12-13)
# The tables and JSON stay in $RAW (default: a fresh folder under /tmp).
set -eu
if [ $# -lt 1 ]; then
    sed -n '2,11p' "$0" >&2
    exit 1
fi
build=$1
cores=${2:-12-13}
raw=${RAW:-$(mktemp -d /tmp/peer_width.XXXXXX)}
mkdir -p "$raw"

echo "# tools/measure/peer_width.sh $build $cores"
echo "# $(date -u '+%F %H:%M UTC'), load average$(uptime | sed 's/.*load average[s]*://')"
echo "# raw tables and JSON: $raw"
for width in native avx2 sse2; do
    code=0
    taskset -c "$cores" "$build/instrbench_compare" InstrQV strstr --workload='^Mainstr/sum$' \
        --peer-width="$width" --json "$raw/compare_$width.json" > "$raw/compare_$width.txt" ||
        code=$?
    taskset -c "$cores" "$build/instrbench_bench" --peer-width="$width" \
        --benchmark_filter='^(strstr|InstrQV)/Mainstr/sum$' --benchmark_out="$raw/bench_$width.json" \
        --benchmark_out_format=json > "$raw/bench_$width.txt" 2>&1
    echo
    echo "== --peer-width=$width (comparison exit $code)"
    grep -E '^(processor|processor_family|processor_model|vector_extensions|compiler|build_type|flags|revision|c_library|peer_width): ' \
        "$raw/compare_$width.txt"
    grep -E '^(workload|Mainstr/sum| +A/A) ' "$raw/compare_$width.txt"
    python3 - "$raw/bench_$width.json" <<'PY'
import json, sys
run = json.load(open(sys.argv[1]))
print("benchmark peer_width: " + run["context"]["peer_width"])
median = {b["run_name"].split("/")[0]: b["ticks"] for b in run["benchmarks"]
          if b.get("aggregate_name") == "median"}
for name in ("InstrQV", "strstr"):
    print("benchmark %-8s Mainstr/sum  median %8.1f ticks per call" % (name, median[name]))
print("benchmark strstr / InstrQV medians: %.3f" % (median["strstr"] / median["InstrQV"]))
PY
done
