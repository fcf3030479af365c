#!/bin/sh
# Draws packaging/windows/eobd.ico, the program's Windows icon, from packaging/eobd.svg:
# each size rendered from the drawing itself (not scaled down from a large one), 16 to
# 256 pixels, as Explorer, the Start menu and the taskbar ask for them. Needs ImageMagick.
# The icon is committed; run this again after the drawing changes.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
SVG="$HERE/../eobd.svg"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
pngs=""
for size in 16 20 24 32 40 48 64 128 256; do
    # The drawing is 64 units wide at 96 dpi.
    convert -background none -density "$((96 * size / 64))" "$SVG" -resize "${size}x${size}" \
        -depth 8 "PNG32:$TMP/$size.png"
    pngs="$pngs $TMP/$size.png"
done
# shellcheck disable=SC2086 # one word per picture
convert $pngs "$HERE/eobd.ico"
