#!/bin/sh
# Draws the malfunction indicator lamp: an orange engine outline on black, 66 x 45, with a
# 256-colour palette. Run from this folder; commits keep the PNG it writes.
set -eu
ORANGE='#FF8C00'
convert -size 66x45 xc:black +antialias -fill none -stroke "$ORANGE" -strokewidth 3 \
    -draw "line 22,5 42,5" \
    -draw "line 32,5 32,11" \
    -draw "polyline 18,11 44,11 48,15 53,15 53,11 59,11 59,35 53,35 53,31 48,31 43,38 22,38 18,34 18,11" \
    -draw "line 18,22 10,22" \
    -draw "line 8,14 8,30" \
    -type Palette -colors 256 PNG8:lamp.png
