#!/usr/bin/env bash
# Fuzzes every routine that the harness lists, SECONDS each, a few at a time, from the seeds.
# A crash, a read past a bound or a disagreement fails the run and prints the input as hex and
# the command that replays it.
# usage: run_fuzz.sh FUZZER SEEDS WORKDIR [SECONDS]
set -u
fuzzer=$1 seeds=$2 work=$3 seconds=${4:-60}
names=$(INSTRBENCH_FUZZ_LIST=1 "$fuzzer") || { echo "cannot list the routines of $fuzzer"; exit 1; }
jobs=${INSTRBENCH_FUZZ_JOBS:-$(nproc)}
rm -rf "$work"
mkdir -p "$work"

run_one() {
    local name=$1 dir=$work/$1
    mkdir -p "$dir/corpus" "$dir/artifacts"
    INSTRBENCH_FUZZ_ROUTINE=$name "$fuzzer" -max_total_time="$seconds" -timeout=10 \
        -artifact_prefix="$dir/artifacts/" "$dir/corpus" "$seeds" >"$dir/log" 2>&1
    echo $? >"$dir/status"
}

echo "fuzzing $(echo $names | wc -w) routines for ${seconds} s each, $jobs at a time"
for name in $names; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run_one "$name" &
done
wait

failed=0
for name in $names; do
    dir=$work/$name
    runs=$(grep -o 'Done [0-9]* runs' "$dir/log" | tail -1)
    if [ "$(cat "$dir/status")" = 0 ]; then
        echo "PASS  $name (${runs:-no count})"
        continue
    fi
    failed=1
    echo "FAIL  $name"
    grep -v '^#\|^INFO\|^\s*$' "$dir/log" | tail -60
    for input in "$dir"/artifacts/*; do
        [ -f "$input" ] || continue
        echo "input (hex): $(od -An -v -tx1 "$input" | tr -d ' \n')"
        echo "replay: INSTRBENCH_FUZZ_ROUTINE=$name $fuzzer $input"
    done
done
exit $failed
