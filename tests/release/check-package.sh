#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, unpacks it into a scratch root and starts
# the installed game under Xvfb, where its window must show the start-up screen.
# Usage: check-package.sh BUILD_DIR REAL_WINDOW_TEST
set -euo pipefail
build=$(cd "$1" && pwd)
real_window_test=$2
work=$(mktemp -d /tmp/tovrin-package-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A package of its own, so a parallel `make package` never races this one.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/tovrin_*.deb)
echo "package: $(basename "$deb")"

dpkg-deb --field "$deb" Package Version Section Depends
# Errors fail the check; warnings are shown for a person to read.
lintian --fail-on error --tag-display-limit 0 "$deb"

root="$work/root"
dpkg-deb -x "$deb" "$root"
icons=usr/share/icons/hicolor
for path in usr/games/tovrin usr/share/applications/io.github.tovrin.Tovrin.desktop \
            usr/share/metainfo/io.github.tovrin.Tovrin.metainfo.xml \
            $icons/16x16/apps/io.github.tovrin.Tovrin.png \
            $icons/24x24/apps/io.github.tovrin.Tovrin.png \
            $icons/32x32/apps/io.github.tovrin.Tovrin.png \
            $icons/48x48/apps/io.github.tovrin.Tovrin.png \
            $icons/64x64/apps/io.github.tovrin.Tovrin.png \
            $icons/128x128/apps/io.github.tovrin.Tovrin.png \
            $icons/256x256/apps/io.github.tovrin.Tovrin.png \
            $icons/scalable/apps/io.github.tovrin.Tovrin.svg \
            usr/share/man/man6/tovrin.6.gz usr/share/doc/tovrin/copyright \
            usr/share/doc/tovrin/changelog.gz; do
    [ -e "$root/$path" ] || { echo "missing from the package: /$path" >&2; exit 1; }
done
# Each installed picture is the size its folder names, with an alpha channel.
for size in 16 24 32 48 64 128 256; do
    path=$icons/${size}x${size}/apps/io.github.tovrin.Tovrin.png
    file "$root/$path" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
        { echo "not a $size x $size PNG with alpha: /$path ($(file -b "$root/$path"))" >&2; exit 1; }
done
file "$root/$icons/scalable/apps/io.github.tovrin.Tovrin.svg" | grep -q "SVG Scalable Vector Graphics" ||
    { echo "the scalable icon is not SVG" >&2; exit 1; }
# The project has no web address yet: none is installed or named by the package.
if [ -n "$(dpkg-deb --field "$deb" Homepage)" ] || grep -rqI 'https\?://' "$root/usr/share/metainfo"; then
    echo "the package names a web address the project does not have" >&2
    exit 1
fi
desktop-file-validate "$root/usr/share/applications/io.github.tovrin.Tovrin.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.tovrin.Tovrin.metainfo.xml" >/dev/null

TOVRIN_PROGRAM_UNDER_TEST="$root/usr/games/tovrin" "$real_window_test" \
    --gtest_filter='RealWindowTest.TheWindowShowsTheHeadlessStartupScreenScaled'
echo "the installed game starts and shows the start-up screen"
