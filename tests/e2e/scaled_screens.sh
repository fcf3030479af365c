#!/bin/sh
# The LED displays on desktops scaled to 100, 125, 150 and 200 %: live data of the petrol car
# (readings held still) in a real window at each QT_SCALE_FACTOR. At 1 the displays are
# exactly what an unscaled desktop shows; at the others the seven-segment display is drawn at
# device resolution, not the 100 % picture stretched, each lit segment stays one solid
# shape, and every lit dot of a menu line is the same square.
#   scaled_screens.sh EOBD BOXSIM SOURCE_DIR OUT_DIR
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$4
mkdir -p "$OUT"

# Client boxes at 100 %: the trouble code count's display (slot 1, showing "1" for the
# petrol car's one code) and the first menu line.
COUNT="120 32 145 49"
MENU="513 501 392 28"

failures=0
check() {
    if [ "$2" = yes ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

# shot EOBD FACTOR NAME: live data after OK, OK, clicked at the scaled places of the OK button,
# once the second pass asks for PID 01 (the first pass has filled every display), by the
# simulator's record of what the program sent.
shot() {
    x=$(awk "BEGIN { print int(800 * ${2:-1}) }") y=$(awk "BEGIN { print int(640 * ${2:-1}) }")
    log="$OUT/$3.log"
    rm -f "$log"
    polled="until:[ \$(awk -v interface=box -f '$HERE/requests.awk' '$log' 2>/dev/null | grep -c '^01 01\$') -ge 2 ]"
    env ${2:+QT_SCALE_FACTOR=$2} XVFB_SCREEN=2600x1800x24 EOBD_BOXSIM_OPTIONS="--still --log $log" \
        "$HERE/screenshot.sh" "$1" "$BOXSIM" "$SOURCE" "$OUT" -- \
        wait:4500 click:$x,$y wait:800 click:$x,$y "$polled" wait:500 shot:"$3"
}
# crop SHOT NAME FACTOR BOX: the box scaled by FACTOR, cut out of the shot.
crop() {
    set -- "$1" "$2" "$3" $4
    geometry=$(awk "BEGIN { printf \"%dx%d+%d+%d\", $6 * $3 + 0.5, $7 * $3 + 0.5, $4 * $3 + 0.5, $5 * $3 + 0.5 }")
    convert "$OUT/$1.png" -crop "$geometry" +repage "$OUT/$2.png"
}
differing() { compare -metric AE "$OUT/$1.png" "$OUT/$2.png" null: 2>&1 || true; }
# The sizes (WxH) of the lit green dots of a crop, each size once: one size when every dot
# is drawn alike, as stretching by a fraction cannot do.
dot_sizes() {
    convert "$OUT/$1.png" -fuzz 10% -fill white -opaque '#00ff00' -fill black +opaque white \
        -define connected-components:verbose=true -connected-components 4 null: |
        awk '/srgb\(255,255,255\)/ { split($2, g, "+"); print g[1] }' | sort -u
}
# Lit red shapes of a crop, counted as 8-connected areas.
red_shapes() {
    convert "$OUT/$1.png" -fuzz 10% -fill white -opaque '#ff0000' -fill black +opaque white \
        -define connected-components:verbose=true -connected-components 8 null: |
        grep -c 'srgb(255,255,255)'
}

EOBD=$1 BOXSIM=$2 SOURCE=$3
SCALE_UNSET=""
shot "$EOBD" "$SCALE_UNSET" unscaled
crop unscaled count-unscaled 1 "$COUNT"
crop unscaled menu-unscaled 1 "$MENU"
check "the count shows a lit digit" "$([ "$(red_shapes count-unscaled)" -eq 2 ] && echo yes || echo no)"

for f in 1 1.25 1.5 2; do
    shot "$EOBD" "$f" "live@$f"
    crop "live@$f" "count@$f" "$f" "$COUNT"
    crop "live@$f" "menu@$f" "$f" "$MENU"
    if [ "$f" = 1 ]; then
        check "at 100 %: the count's display as unscaled" "$([ "$(differing count@1 count-unscaled)" = 0 ] && echo yes || echo no)"
        check "at 100 %: the menu line as unscaled" "$([ "$(differing menu@1 menu-unscaled)" = 0 ] && echo yes || echo no)"
        continue
    fi
    size=$(identify -format '%wx%h' "$OUT/count@$f.png")
    convert "$OUT/count-unscaled.png" -sample "$size!" "$OUT/count-stretched@$f.png"
    check "at $f: the count's display is drawn, not stretched" "$([ "$(differing "count@$f" "count-stretched@$f")" != 0 ] && echo yes || echo no)"
    # Square dots scale exactly by a whole factor; by a fraction a stretched picture shows.
    if [ "$f" != 2 ]; then
        size=$(identify -format '%wx%h' "$OUT/menu@$f.png")
        convert "$OUT/menu-unscaled.png" -sample "$size!" "$OUT/menu-stretched@$f.png"
        check "at $f: the menu line is drawn, not stretched" "$([ "$(differing "menu@$f" "menu-stretched@$f")" != 0 ] && echo yes || echo no)"
    fi
    check "at $f: every lit dot of the menu line has one size ($(dot_sizes "menu@$f" | tr '\n' ' '))" \
        "$([ "$(dot_sizes "menu@$f" | wc -l)" -eq 1 ] && echo yes || echo no)"
    check "at $f: each lit segment of the digit is one solid shape" "$([ "$(red_shapes "count@$f")" -eq 2 ] && echo yes || echo no)"
done
[ "$failures" -eq 0 ]
