#!/usr/bin/env bash
# Makes a fresh Wine prefix for one test run (Wine's own start-up, kept out of every figure),
# reporting Windows 10, and waits until Wine has finished setting it up. With --no-display its
# programs get Wine's windows without a screen (its null graphics driver): the headless suite's
# tests of the window device run the same whether or not an X server is there.
# Usage: scripts/wine-prefix.sh [--no-display] PREFIX
set -euo pipefail
no_display=false
if [ "$1" = --no-display ]; then
    no_display=true
    shift
fi
prefix=$(realpath -m "$1")
if [ -d "$prefix" ]; then
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
fi
mkdir -p "$(dirname "$prefix")"
# No display: Wine sets the prefix up without its "configuration is being updated" window; no
# Mono or Gecko is offered.
env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
# A new prefix reports Windows 7; the game's manifest declares Windows 10 only.
env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 winecfg /v win10 >/dev/null 2>&1
WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
if $no_display; then
    env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all \
        /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
        >/dev/null 2>&1
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
fi
