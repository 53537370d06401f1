#!/bin/sh
# Each compiler device of InstrQV weighed against the same code without it: instrbench_compare
# InstrQV InstrQV~no_<device>, over the default workloads (Mainstr/sum, Mainstr/sum_x and the
# real-text sets of 4 KiB and 64 KiB) and over the clean scan and candidate-dense prose.
# A device whose variant is identical code in this build (tools/measure/device_code.sh) is a
# built-in A/A; name it in SHORT to time it on the short workloads only.
# Usage: tools/measure/devices.sh BUILD [DEVICE...]   (default: all four devices)
#   RUNNER=wine for the Windows build (WINEDEBUG=-all is set); SHORT="tzcnt ..." as above.
# Output: per device, the comparison's report as it prints it, also written to
# docs/results/measure/devices/<date>_<machine>[_<build>].txt (names and MACHINE, LABEL, OUT:
# tools/measure/results.sh).
set -u
if [ $# -lt 1 ]; then
    sed -n '2,11p' "$0" >&2
    exit 1
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=$1
shift
cmdline="${SHORT:+SHORT=\"$SHORT\" }${RUNNER:+RUNNER=$RUNNER }tools/measure/devices.sh $build${1:+ $*}"
[ $# -gt 0 ] || set -- tzcnt mask_barrier block1_barrier hint
compare=$build/instrbench_compare
[ -x "$compare" ] || compare=$build/instrbench_compare.exe
runner=${RUNNER:-}
export WINEDEBUG=-all
short='^no_candidate/65536$|^prose_e8_end/65536$|^prose_space8_end/65536$'
out=$(summary_path measure/devices "$(build_suffix "$build")" txt)

measure() {
    header "$cmdline"
    for device in "$@"; do
        case " ${SHORT:-} " in *" $device "*) sets=short ;; *) sets="default short" ;; esac
        for set in $sets; do
            echo "== InstrQV InstrQV~no_$device, $set workloads"
            if [ "$set" = default ]; then
                $runner "$compare" InstrQV "InstrQV~no_$device"
            else
                $runner "$compare" InstrQV "InstrQV~no_$device" --workload "$short"
            fi
            echo "(exit $?)"
        done
    done
}
devices="$*"
measure_all() { measure $devices; }
write_summary "$out" measure_all
