#!/usr/bin/env bash
# Runs every benchmark program of a build and prints its figures; nothing here passes or fails
# on a figure. A benchmark that cannot measure (it ends with a code other than 0, or by a
# signal) is named on a line of its own, and the run ends with an error once all have run.
set -uo pipefail
build=${1:-build-bench}
failed=()
programs=$(find "$build/bench" -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort)
if [ -z "$programs" ]; then
    echo "run-benchmarks: no benchmark programs under $build/bench" >&2
    exit 1
fi
for program in $programs; do
    name=$(basename "$program")
    echo "== $name"
    "$program"
    code=$?
    if [ $code -ne 0 ]; then
        echo "== $name FAILED with code $code: its figures above are missing or incomplete"
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "run-benchmarks: ${#failed[@]} benchmark(s) could not measure: ${failed[*]}" >&2
    exit 1
fi
