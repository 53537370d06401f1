#!/bin/sh
# Keeps the rounds of N measuring processes of instrbench_compare, one after the other, each as
# the parent would start it (--child=<k>), for tools/measure/verdict_rules.py to make runs of any
# number of processes from and to decide them under each rule.
# Usage: tools/measure/child_rounds.sh COMPARE N OUT A B [more options]
#   OUT/child<k>.txt is process k's output (compare/protocol.hpp); without a --workload among the
#   options it measures '^Mainstr/sum$'. $RUNNER, when set, goes in front of COMPARE (RUNNER=wine
#   for the Windows build).
set -eu
if [ $# -lt 5 ]; then
    sed -n '2,8p' "$0" >&2
    exit 1
fi
compare=$1
n=$2
out=$3
a=$4
b=$5
shift 5
workload="--workload=^Mainstr/sum\$"
for option in "$@"; do
    case $option in --workload | --workload=*) workload= ;; esac
done
mkdir -p "$out"
k=0
while [ "$k" -lt "$n" ]; do
    # shellcheck disable=SC2086 # $RUNNER and $workload are one word or none
    ${RUNNER:-} "$compare" "$a" "$b" $workload "$@" --child="$k" --deadline=60000 > "$out/child$k.txt"
    k=$((k + 1))
done
echo "$n processes of $a $b in $out"
