#!/usr/bin/env bash
# Builds targets of a CMake build folder (all of them when none is named) and shows only what
# the compilers say: no progress lines and no "no work to do".
# Usage: scripts/build-quietly.sh BUILD_DIR JOBS [TARGET...]
set -euo pipefail
build=$1
jobs=$2
shift 2
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build "$build" -j "$jobs" "${targets[@]}" -- --quiet | { grep -v '^ninja: no work to do\.$' || true; }
