#!/bin/sh
# The verdict's targets, measured: each set a comparison run N times (verdict_targets.sh) on
# the builds of tools/measure/planted_builds.sh, its table of runs and tally in OUT/<set>.txt.
# Usage: tools/measure/verdict_sets.sh BUILDS OUT GROUP...
#   BUILDS  planted_builds.sh's OUT (each kind built for the presets a group needs)
#   GROUP   native: InstrQV against InstrQV_copy (this build, build/default) and the empty commit
#             against HEAD~1, 20 runs each; the planted InstrQV and MySearch against HEAD~1 and
#             taken out again, 20 runs each (native1, native2: its halves)
#           i686: the planted InstrQV and MySearch against HEAD~1 and taken out again, 10 runs
#             each, the linux-i686 build (whose MySearch plant is longer: BUILDS made for it
#             alone, planted_builds.sh OUT linux-i686 qv qvrev user userrev)
#           wine: the same for the planted InstrQV and MySearch and the empty commit, the windows
#             build under wine ($WINEPREFIX, default BUILDS/wineprefix)
#           harness: paired_harness on the planted InstrQV and MySearch and on InstrQV against
#             InstrQV_copy, 24 processes of 200 pairs each; harness-wine: on the windows build's
#             planted InstrQV and MySearch, taken out again, and the empty commit, under wine
#           default: a default comparison of InstrQV and InstrFL (every default workload), twice
# Timing runs on the processors $CPUS (0-5); RUNS ($RUNS) overrides the runs per set.
set -eu
if [ $# -lt 3 ]; then
    sed -n '2,18p' "$0" >&2
    exit 1
fi
builds=$1
out=$2
shift 2
cpus=${CPUS:-0-5}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
mkdir -p "$out"
set_of() { # name runs compare a b
    name=$1
    runs=${RUNS:-$2}
    shift 2
    # A set already tallied is kept (run again after removing its file).
    if grep -q '^time per run' "$out/$name.txt" 2>/dev/null; then
        tail -4 "$out/$name.txt" | sed "s/^/$name (kept): /"
        return
    fi
    RAW=$out/$name taskset -c "$cpus" "$here/verdict_targets.sh" "$1" "$runs" "$2" "$3" > "$out/$name.txt" 2>&1
    tail -4 "$out/$name.txt" | sed "s/^/$name: /"
}
for group in "$@"; do
    case $group in
        native | native1 | native2)
            # native1 and native2 are its halves, for two sets at a time on separate processors.
            if [ "$group" != native2 ]; then
                set_of empty 20 "$builds/empty/default/instrbench_compare" InstrQV@HEAD~1 InstrQV
                set_of qv 20 "$builds/qv/default/instrbench_compare" InstrQV@HEAD~1 InstrQV
                set_of user 20 "$builds/user/default/instrbench_compare" MySearch@HEAD~1 MySearch
            fi
            if [ "$group" != native1 ]; then
                set_of copy 20 "$repo/build/default/instrbench_compare" InstrQV InstrQV_copy
                set_of qvrev 20 "$builds/qvrev/default/instrbench_compare" InstrQV@HEAD~1 InstrQV
                set_of userrev 20 "$builds/userrev/default/instrbench_compare" MySearch@HEAD~1 MySearch
            fi
            ;;
        i686)
            set_of qv_i686 10 "$builds/qv/linux-i686/instrbench_compare" InstrQV@HEAD~1 InstrQV
            set_of qvrev_i686 10 "$builds/qvrev/linux-i686/instrbench_compare" InstrQV@HEAD~1 InstrQV
            set_of user_i686 10 "$builds/user/linux-i686/instrbench_compare" MySearch@HEAD~1 MySearch
            set_of userrev_i686 10 "$builds/userrev/linux-i686/instrbench_compare" MySearch@HEAD~1 MySearch
            ;;
        wine)
            export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$builds/wineprefix}"
            RUNNER=wine set_of qv_wine 10 "$builds/qv/windows/instrbench_compare.exe" InstrQV@HEAD~1 InstrQV
            RUNNER=wine set_of qvrev_wine 10 "$builds/qvrev/windows/instrbench_compare.exe" InstrQV@HEAD~1 InstrQV
            RUNNER=wine set_of user_wine 10 "$builds/user/windows/instrbench_compare.exe" MySearch@HEAD~1 MySearch
            RUNNER=wine set_of userrev_wine 10 "$builds/userrev/windows/instrbench_compare.exe" MySearch@HEAD~1 MySearch
            RUNNER=wine set_of empty_wine 10 "$builds/empty/windows/instrbench_compare.exe" InstrQV@HEAD~1 InstrQV
            ;;
        harness-wine)
            export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$builds/wineprefix}"
            for set in "qv InstrQV@HEAD~1 InstrQV" "qvrev InstrQV@HEAD~1 InstrQV" \
                       "user MySearch@HEAD~1 MySearch" "userrev MySearch@HEAD~1 MySearch" \
                       "empty InstrQV@HEAD~1 InstrQV"; do
                # shellcheck disable=SC2086 # three words
                set -- $set
                harness=$builds/$1/windows/paired_harness.exe
                { echo "# wine $harness $2 $3 24 200"; taskset -c "$cpus" wine "$harness" "$2" "$3" 24 200; } \
                    > "$out/harness_wine_$1.txt"
                tail -1 "$out/harness_wine_$1.txt" | sed "s/^/harness wine $1: /"
            done
            ;;
        harness)
            for set in "qv InstrQV@HEAD~1 InstrQV" "user MySearch@HEAD~1 MySearch" \
                       "copy InstrQV InstrQV_copy"; do
                # shellcheck disable=SC2086 # three words
                set -- $set
                dir=$builds/$1/default
                [ "$1" = copy ] && dir=$repo/build/default
                { echo "# $dir/paired_harness $2 $3 24 200"; taskset -c "$cpus" "$dir/paired_harness" "$2" "$3" 24 200; } \
                    > "$out/harness_$1.txt"
                tail -1 "$out/harness_$1.txt" | sed "s/^/harness $1: /"
            done
            ;;
        default)
            for k in 1 2; do
                start=$(date +%s.%N)
                taskset -c "$cpus" "$repo/build/default/instrbench_compare" InstrQV InstrFL > "$out/default$k.txt" || true
                echo "default comparison $k: $(echo "$(date +%s.%N) - $start" | bc) s, $(sed -n 2p "$out/default$k.txt")" | tee -a "$out/default.txt"
            done
            ;;
        *)
            echo "verdict_sets.sh: no group $group" >&2
            exit 1
            ;;
    esac
done
