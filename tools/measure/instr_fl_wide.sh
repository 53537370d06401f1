#!/bin/sh
# InstrFL's targets of the 64-byte rework in one file: tools/measure/instr_fl_targets.sh run
# with strstr as glibc dispatches it (AVX-512 on Zen 5) and again at AVX2 width, each RUNS times
# (default 3) on one core, and the targets table made from the two (target, median of the runs,
# met or not). The 32-bit rows come from a second build (I686, default build/linux-i686) when
# it has the benchmark.
# Usage: tools/measure/instr_fl_wide.sh [build dir]  (default build/default); CORES (default 10)
# pins the benchmark. Writes docs/results/bench/<date>_<machine>_instr-fl.txt (MACHINE, OUT:
# tools/measure/results.sh), with both runs' summaries below the table.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=${1:-build/default}
i686=${I686:-build/linux-i686}
cores=${CORES:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
CORES=$cores TAG=instr-fl-dispatched OUT=$work/dispatched.txt \
    sh "$root/tools/measure/instr_fl_targets.sh" "$build" "$work/raw_dispatched" > /dev/null
CORES=$cores PEER_WIDTH=avx2 TAG=instr-fl-avx2 OUT=$work/avx2.txt \
    sh "$root/tools/measure/instr_fl_targets.sh" "$build" "$work/raw_avx2" > /dev/null
if [ -x "$i686/instrbench_bench" ]; then
    CORES=$cores TAG=instr-fl-i686 OUT=$work/i686.txt \
        sh "$root/tools/measure/instr_fl_targets.sh" "$i686" "$work/raw_i686" > /dev/null
fi
out=$(summary_path bench "$(build_suffix "$build")_instr-fl" txt)

summary() {
    header "CORES=$cores tools/measure/instr_fl_wide.sh $build"
    model=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
    family=$(awk -F': *' '/^cpu family/ { print $2; exit }' /proc/cpuinfo)
    number=$(awk -F': *' '/^model[ \t]*:/ { print $2; exit }' /proc/cpuinfo)
    avx512=$(grep -q avx512bw /proc/cpuinfo && echo "AVX-512 (avx512bw)" || echo "no AVX-512")
    echo "# processor: $model, family $family model $number, $avx512; taskset -c $cores"
    echo "# build: $build (GCC $(gcc -dumpversion), Release), InstrFL SSE2 only"
    echo
    python3 - "$work/dispatched.txt" "$work/avx2.txt" "$work/i686.txt" <<'PY'
import sys

def families(path):
    out = {}
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return out
    for line in lines:
        if line.startswith("(") or line.startswith("    "):
            parts = line.split("  ")
            name = parts[0].strip()
            rest = [p for p in parts[1:] if p.strip()]
            if rest:
                out[name] = rest[0].strip()
    return out

d, a, i = (families(p) for p in sys.argv[1:4])
real = "(a) real texts >= 64 KiB, InstrFL / "
rows = [
    ("real texts >= 64 KiB / strstr as dispatched (AVX-512)", "<= 0.7", d, real + "strstr as dispatched"),
    ("real texts >= 64 KiB / strstr at AVX2 width", "<= 0.3", a, real + "strstr, --peer-width=avx2"),
    ("real texts >= 64 KiB / StringZilla AVX2 with its strlen", "<= 0.8", d, real + "stringzilla (AVX2)"),
    ("real texts >= 64 KiB / the four-accumulator floor", "<= 1.6", d, real + "floor"),
    ("  the same, the floor over each call's own bytes", "-", d, real + "the floor over each call's bytes"),
    ("  that floor / strstr as dispatched (InstrFL's least)", "-", d, "(a) real texts >= 64 KiB, the floor over each call's bytes / strstr as dispatched"),
    ("filter-defeating rows, worst row / strstr as dispatched", "<= 2", d, "(b) filter-defeating rows, InstrFL / strstr, worst row"),
    ("filter-defeating rows, worst row / strstr at AVX2 width", "<= 2", a, "(b) filter-defeating rows, InstrFL / strstr, worst row"),
    ("texts <= 4 KiB / InstrQV, 64-bit", "<= 1.0", d, "(c) texts <= 4 KiB, InstrFL / InstrQV"),
    ("texts <= 4 KiB / InstrQV, 32-bit (linux-i686)", "<= 1.0", i, "(c) texts <= 4 KiB, InstrFL / InstrQV"),
    ("Mainstr/sum / InstrQV", "<= 0.9", d, "(d) Mainstr/sum, InstrFL / InstrQV"),
    ("candidate-free text / InstrQV", "<= 1.0", d, "(e) candidate-free text (no_candidate), InstrFL / InstrQV"),
]
print("InstrFL's time over the other's (geometric mean over the family's rows, or its worst")
print("row), the median of the runs; below 1: InstrFL faster.")
print()
w = max(len(r[0]) for r in rows)
print("%-*s  %-7s  %-8s  %s" % (w, "row family", "target", "measured", "met"))
for name, target, source, key in rows:
    # At AVX2 width without the benchmark's --peer-width (glibc's tunables), the row keeps the
    # dispatched name.
    value = source.get(key, source.get(key.replace("strstr, --peer-width=avx2", "strstr as dispatched"), "n/a"))
    if value in ("n/a", ""):
        met = "not measured" + (" (StringZilla is no Debian package: not in this build)" if "Zilla" in name else "")
        value = "n/a"
    elif target == "-":
        met = "no target: what the targets above stand on"
    else:
        met = "met" if float(value) <= float(target.split()[1]) else "NOT met"
    print("%-*s  %-7s  %-8s  %s" % (w, name, target, value, met))
PY
    for part in dispatched avx2 i686; do
        [ -f "$work/$part.txt" ] || continue
        echo
        echo "---- $part: tools/measure/instr_fl_targets.sh's summary"
        cat "$work/$part.txt"
    done
}
write_summary "$out" summary
