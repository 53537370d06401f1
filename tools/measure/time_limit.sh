#!/bin/sh
# How well --time-limit holds: runs of instrbench_compare that ask for far more than their limit
# lets them measure, each timed on the wall clock, with its exit code, the seconds past the limit
# (the start, the check against the model and the last round included) and the line under the
# table that says the limit cut the run.
#
# Usage: [BUSY=N] tools/measure/time_limit.sh COMPARE [RUNS]
#   COMPARE  the instrbench_compare to run (build/default/instrbench_compare)
#   RUNS     runs of each case, one after the other (3)
#   BUSY     busy loops kept running beside the runs, to contend for the processors as a busy
#            host does (0)
# Run it under taskset to keep it on the processors meant for timing (the busy loops too).
set -eu
if [ $# -lt 1 ]; then
    sed -n '2,12p' "$0" >&2
    exit 1
fi
compare=$1
runs=${2:-3}
busy=${BUSY:-0}

echo "# $compare, $runs runs a case"
echo "# $(date -u '+%F %H:%M UTC'), load average$(uptime | sed 's/.*load average[s]*://')"
echo "# processors allowed: $(nproc), busy loops beside the runs: $busy"
pids=""
stop_busy() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_busy EXIT
b=0
while [ "$b" -lt "$busy" ]; do
    sh -c 'while :; do :; done' &
    pids="$pids $!"
    b=$((b + 1))
done
# limit | the rest of the command line, split at '#'
for case in \
    "3|InstrQV#InstrRef#--processes=200" \
    "10|InstrQV#InstrRef#--processes=200" \
    "10|InstrQV#InstrFL#--processes=200" \
    "2|InstrQV#InstrRef#--workload=^Mainstr/sum\$#--processes=1#--rounds=1000" \
    "5|InstrQV#InstrFL#--workload=^Mainstr/sum\$#--processes=200#--rounds=1000" \
    "5|InstrQV#InstrFL#--workload=^(Mainstr/sum|real_dna_absent/65536)\$#--probe-floor=1#--rounds=3#--processes=1" \
    "60|InstrQV#InstrFL"; do
    limit=${case%%|*}
    rest=$(echo "${case#*|}" | tr '#' ' ')
    echo
    echo "== --time-limit=$limit $rest"
    k=1
    while [ "$k" -le "$runs" ]; do
        out=$(mktemp)
        start=$(date +%s.%N)
        code=0
        # shellcheck disable=SC2086 # the case's words, none with a space
        "$compare" $rest --time-limit="$limit" >"$out" 2>/dev/null || code=$?
        end=$(date +%s.%N)
        took=$(echo "$end - $start" | bc)
        past=$(echo "$took - $limit" | bc)
        cut=$(grep '^the time limit' "$out" || echo "(no line: not cut)")
        printf 'run %d  %.1f s  %+.1f s past the limit  exit %d\n  %s\n' "$k" "$took" "$past" \
            "$code" "$cut"
        rm -f "$out"
        k=$((k + 1))
    done
done
