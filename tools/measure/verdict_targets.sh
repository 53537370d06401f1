#!/bin/sh
# Runs one comparison N times and tallies what it said: the B/A row's verdict, the A/A row's
# verdict, the size ranges printed under the table ("slower by 1.8-6.4 % depending on where the
# code lands") and the seconds each run took: A/A quiet, a planted slowdown called in 19 of 20
# runs.
#
# Usage: tools/measure/verdict_targets.sh COMPARE RUNS A B [more options for instrbench_compare]
#   COMPARE  the instrbench_compare to run (build/default/instrbench_compare)
#   RUNS     how many comparisons, one after the other
# Without a --workload among the options it compares on '^Mainstr/sum$'. Every row of every run
# counts (a default comparison has several workloads). Each run's table and JSON are kept in
# $RAW (default: a fresh folder under /tmp), named run<k>.txt and run<k>.json, for a look at the
# placements' intervals afterwards. $RUNNER, when set, goes in front of COMPARE (RUNNER=wine for
# the Windows build).
set -eu
if [ $# -lt 4 ]; then
    sed -n '2,14p' "$0" >&2
    exit 1
fi
compare=$1
runs=$2
a=$3
b=$4
shift 4
workload="--workload=^Mainstr/sum\$"
for option in "$@"; do
    case $option in --workload | --workload=*) workload= ;; esac
done
raw=${RAW:-$(mktemp -d /tmp/verdict_targets.XXXXXX)}
mkdir -p "$raw"

echo "# ${RUNNER:+$RUNNER }$compare $a $b ${workload:+$workload }$*  ($runs runs)"
echo "# $(date -u '+%F %H:%M UTC'), load average$(uptime | sed 's/.*load average[s]*://')"
echo "# raw tables and JSON: $raw"
k=1
while [ "$k" -le "$runs" ]; do
    start=$(date +%s.%N)
    code=0
    # shellcheck disable=SC2086 # $workload is one word or none
    # shellcheck disable=SC2086 # $RUNNER is one word or none
    ${RUNNER:-} "$compare" "$a" "$b" $workload "$@" --json "$raw/run$k.json" > "$raw/run$k.txt" || code=$?
    end=$(date +%s.%N)
    awk -v k="$k" -v code="$code" -v s="$(echo "$end - $start" | bc)" '
        # A row: "<workload> B/A ..." or, under it, "A/A ..."; the verdict is the last column.
        $2 == "B/A" { workload = $1; ba[workload] = $NF; ratio[workload] = $3; order[++n] = workload }
        $1 == "A/A" { aa[workload] = $NF; aaratio[workload] = $2 }
        / depending on where the code lands$/ {
            line = $0; sub(/ depending on where the code lands$/, "", line)
            split(line, part, ": "); name = part[1]; sub(/ (B\/A|A\/A)$/, "", name)
            size = part[2]; sub(/^.* is /, "", size)
            if (part[1] ~ /A\/A$/) aasize[name] = size; else basize[name] = size
        }
        END {
            for (i = 1; i <= n; i++) {
                w = order[i]
                printf "run %d  %.1f s  exit %d  %-24s B/A %s %-9s %-24s A/A %s %-9s %s\n", k, s, code, w,
                    ratio[w], ba[w], w in basize ? "(" basize[w] ")" : "", aaratio[w], aa[w],
                    w in aasize ? "(" aasize[w] ")" : ""
            }
            if (n == 0) printf "run %d  %.1f s  exit %d  no rows\n", k, s, code
        }' "$raw/run$k.txt"
    k=$((k + 1))
done | tee "$raw/runs.txt"

# The tally: for each workload, how many runs gave each verdict, B/A and A/A; the sizes; times.
awk '
    $1 == "run" && $8 != "rows" {
        w = $7; seen[w]++; if (!(w in first)) { first[w] = 1; order[++n] = w }
        # Fields: run k s "s" exit code workload B/A ratio verdict [(size...)] A/A ratio verdict [(size)]
        for (i = 8; i <= NF; i++) {
            if ($i == "B/A") { bv = $(i + 2); bi = i + 3 }
            if ($i == "A/A") { av = $(i + 2); ai = i; break }
        }
        ba[w, bv]++; bav[bv] = 1; aa[w, av]++; aav[av] = 1
        if ($bi ~ /^\(/) {
            size = ""; for (j = bi; j < ai; j++) size = size (size == "" ? "" : " ") $j
            sizes[w] = sizes[w] "  " size
        }
        if ($(ai + 3) ~ /^\(/) aasizes[w] = aasizes[w] " " $(ai + 3) $(ai + 4) $(ai + 5)
        t = $3 + 0; total += t; runs++
        if (runs == 1 || t < tmin) tmin = t; if (t > tmax) tmax = t
    }
    END {
        print "== tally"
        for (i = 1; i <= n; i++) {
            w = order[i]; line = sprintf("%-24s B/A:", w)
            for (v in bav) if ((w, v) in ba) line = line sprintf(" %s %d/%d", v, ba[w, v], seen[w])
            line = line "   A/A:"
            for (v in aav) if ((w, v) in aa) line = line sprintf(" %s %d/%d", v, aa[w, v], seen[w])
            print line
            if (w in sizes) print "  B/A sizes:" sizes[w]
            if (w in aasizes) print "  A/A sizes:" aasizes[w]
        }
        if (runs > 0) printf "time per run: mean %.1f s, min %.1f s, max %.1f s\n", total / runs, tmin, tmax
    }' "$raw/runs.txt"
