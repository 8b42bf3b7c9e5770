#!/usr/bin/env bash
# Builds targets of a CMake build folder (all of them when none is named) and shows only what
# the compilers say: no progress lines, no "no work to do", and none of the status lines ("-- ")
# of a configuration that a changed CMakeLists.txt runs again (its warnings still show).
# Usage: scripts/build-quietly.sh BUILD_DIR JOBS [TARGET...]
set -euo pipefail
build=$1
jobs=$2
shift 2
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build "$build" -j "$jobs" "${targets[@]}" -- --quiet | { grep -v -e '^ninja: no work to do\.$' -e '^-- ' || true; }
