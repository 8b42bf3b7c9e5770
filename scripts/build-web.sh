#!/usr/bin/env bash
# Builds the browser version of the game with Debian's Emscripten into its own folder.
# Usage: scripts/build-web.sh RESCOMP BUILD_DIR, where RESCOMP is the resource compiler of a
# native build (it runs on this machine while the game is compiled for the browser).
set -euo pipefail
rescomp=$(realpath "$1")
build=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# Debian's Emscripten finds its JavaScript packages (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Configuring says what it does (emcmake names its command); only a failure shows it.
if [ ! -f "$build/CMakeCache.txt" ]; then
    configure=(emcmake cmake -S "$source_dir" -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release
               -DTOVRIN_RESCOMP="$rescomp")
else
    configure=(cmake -S "$source_dir" -B "$build" -DTOVRIN_RESCOMP="$rescomp")
fi
if ! said=$("${configure[@]}" 2>&1); then
    printf '%s\n' "$said" >&2
    exit 1
fi
"$source_dir/scripts/build-quietly.sh" "$build" "${JOBS:-$(nproc)}"
