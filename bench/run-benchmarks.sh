#!/usr/bin/env bash
# Runs every benchmark program of a build and prints its figures; nothing here passes or fails.
set -uo pipefail
build=${1:-build-bench}
status=0
for program in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
    echo "== $(basename "$program")"
    "$program" || status=1
done
exit $status
