#!/bin/sh
# Builds the commits that a verdict is measured on, each a clone of this repository's HEAD with
# one or two commits on top, configured with -DINSTRBENCH_BASELINE=HEAD~1 so that
# instrbench_compare takes `<routine>@HEAD~1` against today's:
#   empty    an empty commit                      InstrQV@HEAD~1 InstrQV: no change at all
#   qv       a delay of 0 steps at InstrQV's entry (a commit), then of STEPS_QV (13; 10 for
#            linux-i686, 16 for windows) steps:
#            search/instr_qv.cpp                   InstrQV@HEAD~1 InstrQV
#   qvrev    qv, then the delay back to 0 steps    InstrQV@HEAD~1 is the planted one
#   user     examples/my_search.cpp as routines/user/my_search.cpp (a commit), then STEPS_USER (18;
#            260 for the windows preset, 90 for linux-i686) loads planted behind its strstr call
#                                                  MySearch@HEAD~1 MySearch
#   userrev  user, then the plant taken out again
# The delay in InstrQV is a function of its own whose count is data; QV_AT says how it is called:
# call (its sum stored, beside the search) or path (its sum of zeros added to the search's
# pointers, so the search waits for it), path unless QV_AT says otherwise (see below). A kind
# may carry a tag after a dash (qv-20), for builds of other sizes side by side.
# Usage: tools/measure/planted_builds.sh OUT PRESET KIND...
#   OUT/<kind>/src is the clone, OUT/<kind>/<preset> its build (instrbench_compare and
#   paired_harness). Run again, it moves an existing clone to this repository's new HEAD with the
#   same commits on top, so only what changed is built again; a clone made with another plant
#   (another QV_AT or count) is refused, so one OUT holds the builds of one plant. Builds run
#   niced on processors 6-14, 6 jobs ($BUILD_CPUS, $JOBS).
set -eu
if [ $# -lt 3 ]; then
    sed -n '2,23p' "$0" >&2
    exit 1
fi
out=$1
preset=$2
shift 2
repo=$(git rev-parse --show-toplevel)
head=$(git -C "$repo" rev-parse HEAD)
# Each plant's size was set by tools/paired_harness.cpp at about 3 % on Mainstr/sum on Zen 5
# (docs/results/compare/2026-12-25_zen5-epyc_verdict-wine.txt). The MinGW build under wine
# calls msvcrt's strstr, about 25 times the time of glibc's there, so its user plant is longer;
# so is the 32-bit one's, whose strstr is slower too: there 18 loads read +0.6 % in the
# comparison, 90 read +3.1 % in the harness (12 x 150, 2026-12-26).
# InstrQV's delay on the search's path: 16 steps read 2.9-4.0 % natively and 4.5-5.9 % in
# linux-i686 at the placements, 1.2-2.5 % under wine; 13 read 1.9-3.1 % natively, and taken out
# 2.5-3.3 % faster (2026-12-26).
case $preset in
    windows) steps_user=${STEPS_USER:-260} steps_qv=${STEPS_QV:-16} ;;
    linux-i686) steps_user=${STEPS_USER:-90} steps_qv=${STEPS_QV:-10} ;;
    *) steps_user=${STEPS_USER:-18} steps_qv=${STEPS_QV:-13} ;;
esac
qv_at=${QV_AT:-path}
cpus=${BUILD_CPUS:-6-14}
jobs=${JOBS:-6}

# The loads, as a block of C++ on one line per statement, indented by $1.
plant() {
    printf '%s{\n' "$1"
    printf '%s    // A planted slowdown: %s loads of a volatile.\n' "$1" "$2"
    printf '%s    static volatile std::uint32_t plantedStep = 1;\n' "$1"
    printf '%s    std::uint32_t plantedSum = 0;\n' "$1"
    printf '%s    for (int step = 0; step < %s; ++step)\n' "$1" "$2"
    printf '%s        plantedSum += plantedStep;\n' "$1"
    printf '%s    plantedStep = plantedSum | 1;\n' "$1"
    printf '%s}\n' "$1"
}

commit() {
    git -C "$src" add -A
    git -C "$src" -c user.name=measure -c user.email=measure@localhost commit -q --allow-empty -m "$1"
}

for kind in "$@"; do
    src=$out/$kind/src
    case ${kind%%-*} in
        qv | qvrev) plant="QV_AT=$qv_at STEPS_QV=$steps_qv" ;;
        user | userrev) plant="STEPS_USER=$steps_user" ;;
        *) plant="none" ;;
    esac
    if [ -d "$src/.git" ]; then
        made=$(cat "$out/$kind/plant_settings.txt" 2>/dev/null || echo "not recorded")
        if [ "$made" != "$plant" ]; then
            echo "planted_builds.sh: $out/$kind was made with $made, not $plant: take another OUT" >&2
            exit 1
        fi
        # Today's HEAD under the commits made before.
        git -C "$src" fetch -q "$repo" HEAD
        base=$(git -C "$src" log --format=%H --author=measure@localhost | tail -1)
        git -C "$src" -c user.name=measure -c user.email=measure@localhost rebase -q --onto FETCH_HEAD "$base~1"
    else
        mkdir -p "$out/$kind"
        echo "$plant" > "$out/$kind/plant_settings.txt"
        git clone -q "$repo" "$src"
        git -C "$src" checkout -q --detach "$head"
        case ${kind%%-*} in
            empty) commit "measure: empty" ;;
            qv | qvrev)
                # A delay called at InstrQV's entry whose count is data: commit 1 adds it with 0
                # steps, commit 2 sets STEPS_QV, so the two builds' machine code is the same and
                # only the count differs. Loads written into InstrQV itself moved its loops (14
                # at the entry read 1.4 % faster at one placement and 14.6 % slower at another),
                # and a count-from-data loop inside it (QV_AT=inline) read 1.8 % faster at one
                # placement and 4.3 % slower at another; in a function of its own, 14 steps read
                # 2.6-3.3 % slower at every placement, 24 steps 4.3-5.7 %.
                if [ "$qv_at" = inline ]; then
                    cat > "$out/$kind/plant.txt" <<'PLANT'
    {
        // A planted delay of plantedSteps loads of a volatile (0: none).
        static volatile std::int32_t plantedSteps = 0;
        static volatile std::uint32_t plantedStep = 1;
        std::uint32_t plantedSum = 0;
        for (std::int32_t step = 0, steps = plantedSteps; step < steps; ++step)
            plantedSum += plantedStep;
        plantedStep = plantedSum | 1;
    }
PLANT
                    sed -i "/if (pattern\[0\] == 0) return 0;/r $out/$kind/plant.txt" "$src/search/instr_qv.cpp"
                elif [ "$qv_at" = call ]; then
                    # A function of its own, called at the entry, its sum stored and used by
                    # nothing else.
                    cat > "$out/$kind/delay.txt" <<'PLANT'

// A planted delay of plantedSteps loads of a volatile (0: none).
[[gnu::noinline]] void PlantedDelay() {
    static volatile std::int32_t plantedSteps = 0;
    static volatile std::uint32_t plantedStep = 1;
    std::uint32_t plantedSum = 0;
    for (std::int32_t step = 0, steps = plantedSteps; step < steps; ++step)
        plantedSum += plantedStep;
    plantedStep = plantedSum | 1;
}
PLANT
                    printf '    PlantedDelay();\n' > "$out/$kind/plant.txt"
                    sed -i -e "0,/^namespace {\$/{/^namespace {\$/r $out/$kind/delay.txt
}" -e "/if (pattern\[0\] == 0) return 0;/r $out/$kind/plant.txt" "$src/search/instr_qv.cpp"
                else
                    # On the search's path: the function returns its sum of zeros, which the
                    # text and pattern pointers take on, so the search waits for the chain of
                    # adds. The call above is work beside the search that the processor overlaps
                    # with it as far as it has room, so its cost is the host's state and the
                    # caller's: in the MinGW build under wine its 16 steps read 0.9996-1.0029 in
                    # the comparison's quiet rounds, 1.02-1.03 in the rounds it drops and
                    # 1.006-1.013 in the harness. On the path, 16 steps read 1.023 quiet, 1.031
                    # dropped and 1.027 in the harness there. Natively the call met the targets
                    # on a busy host, but on a quiet one (2026-12-26, Zen 5) taking it out read
                    # 5.8 % slower at the placement at offset 24 and 2.3-3.0 % faster at the
                    # others (20 runs, none decided), though the copies there are the same
                    # instructions and only the count differs: what the call costs beside the
                    # search depends on where the search lands. On the path, 16 steps read
                    # 2.9-4.0 % slower and taken out 3.2-4.5 % faster (the placements' medians
                    # over 20 runs of each, every run decided), and in linux-i686, where the call
                    # was called in every run too, the path was as well (10 of 10 each way); so
                    # every build takes the path.
                    cat > "$out/$kind/delay.txt" <<'PLANT'

// A planted delay of plantedSteps dependent adds (0: none), whose sum, always 0, the search's
// pointers take on.
[[gnu::noinline]] std::uint32_t PlantedDelay() {
    static volatile std::int32_t plantedSteps = 0;
    static volatile std::uint32_t plantedStep = 0;
    std::uint32_t plantedSum = 0;
    for (std::int32_t step = 0, steps = plantedSteps; step < steps; ++step)
        plantedSum += plantedStep;
    return plantedSum;
}
PLANT
                    printf '    {\n        const std::uint32_t planted = PlantedDelay();\n        source += planted;\n        pattern += planted;\n    }\n' > "$out/$kind/plant.txt"
                    sed -i -e "0,/^namespace {\$/{/^namespace {\$/r $out/$kind/delay.txt
}" -e "/if (pattern\[0\] == 0) return 0;/r $out/$kind/plant.txt" "$src/search/instr_qv.cpp"
                fi
                commit "measure: a delay of 0 steps at InstrQV's entry"
                sed -i "s/plantedSteps = 0;/plantedSteps = $steps_qv;/" "$src/search/instr_qv.cpp"
                commit "measure: InstrQV's delay set to $steps_qv steps"
                if [ "${kind%%-*}" = qvrev ]; then
                    sed -i "s/plantedSteps = $steps_qv;/plantedSteps = 0;/" "$src/search/instr_qv.cpp"
                    commit "measure: InstrQV's delay back to 0 steps"
                fi
                ;;
            user | userrev)
                mkdir -p "$src/routines/user"
                cp "$src/examples/my_search.cpp" "$src/routines/user/my_search.cpp"
                commit "measure: MySearch in routines/user"
                plant '    ' "$steps_user" > "$out/$kind/plant.txt"
                sed -i "/const char\* found = std::strstr(text, pattern);/r $out/$kind/plant.txt" \
                    "$src/routines/user/my_search.cpp"
                sed -i 's/#include <cstring>/#include <cstdint>\n#include <cstring>/' "$src/routines/user/my_search.cpp"
                commit "measure: $steps_user loads planted in MySearch"
                if [ "${kind%%-*}" = userrev ]; then
                    git -C "$src" checkout -q HEAD~1 -- routines/user/my_search.cpp
                    commit "measure: the plant taken out of MySearch"
                fi
                ;;
            *)
                echo "planted_builds.sh: no kind $kind" >&2
                exit 1
                ;;
        esac
    fi
    build=$out/$kind/$preset
    targets="instrbench_compare paired_harness"
    (cd "$src" && nice -n 10 taskset -c "$cpus" cmake --preset "$preset" -B "$build" \
        -DINSTRBENCH_BASELINE=HEAD~1 -DINSTRBENCH_TESTS=OFF > "$out/$kind/$preset.configure.txt")
    # shellcheck disable=SC2086 # two target names
    nice -n 10 taskset -c "$cpus" cmake --build "$build" -j "$jobs" --target $targets > "$out/$kind/$preset.build.txt"
    echo "$kind $preset: $(git -C "$src" log --oneline | head -1), built in $build"
done
