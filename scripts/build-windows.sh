#!/usr/bin/env bash
# Builds the Windows version of the game with Debian's MinGW-w64 into its own folder: the
# program, its portable zip and its installer, and the headless suite for Wine.
# Usage: scripts/build-windows.sh NATIVE_BUILD_DIR BUILD_DIR [TARGET...], where the native build
# holds the resource compiler and the icon packer (they run on this machine while the game is
# compiled). Named targets are built alone and quietly (only a compiler's words show), as a
# player's build is; without any, everything is built, the test programs too.
set -euo pipefail
native=$(realpath "$1")
build=$2
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# The same configuration whatever is built, so that a player's build and the tests' never undo
# each other's: the tests are configured always and built only when asked for.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$source_dir" -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
        -DTOVRIN_RESCOMP="$native/tools/rescomp/rescomp" \
        -DTOVRIN_ICOPACK="$native/tools/icopack/icopack" >/dev/null
else
    cmake -S "$source_dir" -B "$build" >/dev/null
fi
if [ $# -gt 0 ]; then
    "$source_dir/scripts/build-quietly.sh" "$build" "${JOBS:-$(nproc)}" "$@"
else
    cmake --build "$build" -j "${JOBS:-$(nproc)}"
fi
