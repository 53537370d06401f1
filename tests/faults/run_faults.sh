#!/usr/bin/env bash
# Plants each fault of tests/faults/ in turn (git apply), rebuilds, runs the nets on it, puts the
# tree back (git apply -R) and prints a Markdown table: what caught each fault and how fast.
#
# usage: tests/faults/run_faults.sh [--fuzz] [--clang] [--no-gcc] [FAULT...]   (FAULT: a patch's name or
#        number; none: every patch). Run it from a checkout with no changes in search/, routines/
#        and console/, after `cmake --preset default`; --fuzz needs `cmake --preset fuzz`,
#        --clang `cmake --preset sanitize-clang`.
#
# The nets, each on the routines named in the patch's "Routines:" line:
#   certify  build/default/instrbench_certify ROUTINES --seed=1 (GCC, no sanitizer): the
#            checks that failed, and the time until the first of them ended
#   tests    the default test workflow's own tests that look at results and bounds: every
#            `unit` test, the program run whole (e2e_tests) and the benchmark's checked smoke
#            run (bench.smoke); the ones that failed and the time they took together
#   fuzz     (--fuzz) build/fuzz/instrbench_fuzz on the first routine, from the seeds, for up
#            to the CI minute (INSTRBENCH_FUZZ_SECONDS, 60): the time to the first failure
#   clang    (--clang) build/sanitize-clang/instrbench_certify ROUTINES --seed=1: the clang
#            build, under AddressSanitizer, as CI's sanitize-clang workflow runs it
# --no-gcc leaves the first two out (for a second pass over the slower nets).
set -u
cd "$(dirname "$0")/../.."
fuzz=0 clang=0 gcc=1 wanted=()
for arg in "$@"; do
    case $arg in
    --fuzz) fuzz=1 ;;
    --clang) clang=1 ;;
    --no-gcc) gcc=0 ;;
    *) wanted+=("$arg") ;;
    esac
done
seconds=${INSTRBENCH_FUZZ_SECONDS:-60}
if ! git diff --quiet -- search routines console; then
    echo "search/, routines/ or console/ has changes of its own: commit or stash them first"
    exit 2
fi

planted=""
put_back() {
    if [ -n "$planted" ]; then
        git apply -R "$planted" && echo "put back: $planted" >&2
        planted=""
    fi
}
trap 'put_back; exit 130' INT TERM
trap put_back EXIT

now() { date +%s.%N; }
since() { echo "$(now) $1" | awk '{printf "%.1f", $1 - $2}'; }

# The failing checks of a certificate and the time until the first of them ended.
certify_net() {
    local program=$1 routines=$2 out
    out=$("$program" $routines --seed=1 2>&1)
    echo "$out" >>"$log"
    echo "$out" | awk '
        /^  (PASS|FAIL)  / {
            t = $0; sub(/.*\(/, "", t); sub(/ s\)$/, "", t); total += t
            if ($1 == "FAIL") {
                name = $2; if (name == "known") name = "known answers"; else if (name == "empty") name = "empty pattern"
                if (!(name in seen)) { seen[name] = 1; list = list (list ? ", " : "") name }
                if (first == "") first = total
            }
        }
        END { if (list == "") print "-"; else printf "%s (%.1f s)\n", list, first }'
}

tests_net() {
    local begin failed
    begin=$(now)
    failed=$( {
        ctest --test-dir build/default -L unit -j2 2>&1
        ctest --test-dir build/default -R '^(e2e_tests\.|bench\.smoke$)' -j2 2>&1
    } | tee -a "$log" | sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' | sed 's/^\([^.]*\)\.[^.]*\..*/\1/' |
        sort -u | paste -sd, - | sed 's/,/, /g')
    echo "${failed:--} ($(since "$begin") s)"
}

fuzz_net() {
    local routine=$1 begin code
    local dir=build/fuzz/faults/$routine
    rm -rf "$dir" && mkdir -p "$dir/corpus"
    begin=$(now)
    INSTRBENCH_FUZZ_ROUTINE=$routine build/fuzz/instrbench_fuzz -max_total_time="$seconds" \
        -timeout=10 -artifact_prefix="$dir/" "$dir/corpus" tests/fuzz/corpus >>"$log" 2>&1
    code=$?
    if [ $code -ne 0 ]; then echo "caught ($(since "$begin") s)"; else echo "- (${seconds} s)"; fi
}

build() {
    cmake --build "$1" -j2 ${2:+--target $2} >>"$log" 2>&1
}

mkdir -p build
log=build/faults.log
: >"$log"
echo "| fault | routines | certify (GCC) | default test workflow | $([ $fuzz = 1 ] && echo "fuzz minute |")$([ $clang = 1 ] && echo " certify (clang, ASan) |")"
echo "|---|---|---|---|$([ $fuzz = 1 ] && echo "---|")$([ $clang = 1 ] && echo "---|")"
for patch in tests/faults/*.patch; do
    name=$(basename "$patch" .patch)
    if [ ${#wanted[@]} -gt 0 ]; then
        match=0
        for w in "${wanted[@]}"; do
            case $name in "$w" | "$w"-*) match=1 ;; esac
        done
        [ $match = 1 ] || continue
    fi
    routines=$(sed -n 's/^Routines: //p' "$patch")
    kind=$(sed -n 's/^Fault: //p' "$patch")
    echo "== $name: $kind" >>"$log"
    git apply "$patch" || { echo "| $name | $routines | cannot apply | | |"; continue; }
    planted=$patch
    row="| $name: $kind | $routines |"
    if [ $gcc = 0 ]; then
        row+=" (not run) | (not run) |"
    elif build build/default; then
        row+=" $(certify_net build/default/instrbench_certify "$routines") | $(tests_net) |"
    else
        row+=" does not build | does not build |"
    fi
    if [ $fuzz = 1 ]; then
        if build build/fuzz instrbench_fuzz; then
            row+=" $(fuzz_net "${routines%% *}") |"
        else
            row+=" does not build |"
        fi
    fi
    if [ $clang = 1 ]; then
        if build build/sanitize-clang instrbench_certify; then
            row+=" $(certify_net build/sanitize-clang/instrbench_certify "$routines") |"
        else
            row+=" does not build |"
        fi
    fi
    put_back
    echo "$row"
done
