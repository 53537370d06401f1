#!/bin/sh
# Plants each fault of the machine's description and the peer width (tests/faults/machine-*.patch)
# in turn, rebuilds build/default, runs the tests that guard them and puts the tree back; prints a
# Markdown row per fault with the tests that failed.
#
# usage: tests/faults/run_machine_faults.sh [PATCH...]   (none: every machine-*.patch)
#        Run it from a checkout with no changes of its own, after `cmake --preset default`.
set -u
cd "$(dirname "$0")/../.."
if ! git diff --quiet; then
    echo "the tree has changes of its own: commit or stash them first" >&2
    exit 2
fi
nets='^(machine_tests\.|compare\.machine_named$|compare\.bad_input$|bench\.nothing_to_run_fails$|build\.revision_at_every_build$)'
[ $# -gt 0 ] || set -- tests/faults/machine-*.patch
echo "| patch | fault | tests that failed |"
echo "|---|---|---|"
for patch in "$@"; do
    fault=$(sed -n 's/^Fault: //p' "$patch")
    git apply "$patch" || { echo "| $(basename "$patch" .patch) | does not apply | |"; continue; }
    if nice -n 10 cmake --build build/default -j6 > /tmp/run_machine_faults.log 2>&1; then
        failed=$(ctest --test-dir build/default -R "$nets" -j2 2>&1 |
            sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (Failed)$/\1/p' | tr '\n' ' ')
    else
        failed="the build (see /tmp/run_machine_faults.log)"
    fi
    git apply -R "$patch"
    echo "| $(basename "$patch" .patch) | $fault | ${failed:-none} |"
done
nice -n 10 cmake --build build/default -j6 > /dev/null 2>&1
