#!/bin/sh
# The real window under Xvfb: the banner, the start screen and, after OK, the connect
# screen, checked by a few pixels of their screenshots.
#   start_screens.sh EOBD BOXSIM SOURCE_DIR OUT_DIR
set -eu
HERE=$(dirname "$0")
OUT=$4

"$HERE/screenshot.sh" "$1" "$2" "$3" "$OUT" -- \
    wait:800 shot:banner wait:3500 shot:start click:800,640 wait:800 shot:connect

# Places in client coordinates: the menu area starts at (8, 480).
MENU_LINES="392x100+513+501"   # dis1..dis4
OK_FACE="750,640"         # left of the caption
BACK_FACE="566,640"
EMPTY_MENU_AREA="503,620"      # between the information fields and the buttons
PROTOCOL_FIELD="306x36+176+500" # the protocol field pro

pixel() { convert "$OUT/$1.png" -format "%[pixel:p{$2}]" info:; }
# Share of the region's pixels in the given colour.
share() {
    convert "$OUT/$1.png" -crop "$2" +repage -fuzz 5% -fill white -opaque "$3" \
        -fill black +opaque white -format '%[fx:mean]' info:
}
failures=0
check() {
    if [ "$2" = yes ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
is() { [ "$1" = "$2" ] && echo yes || echo no; }
differs() { [ "$1" != "$2" ] && echo yes || echo no; }
more() { awk "BEGIN { print ($1 > $2) ? \"yes\" : \"no\" }"; }

for shot in banner start connect; do
    check "$shot: menu lines are lit green" "$(more "$(share $shot $MENU_LINES '#00ff00')" 0.02)"
    check "$shot: no red on the menu lines" "$(is "$(share $shot $MENU_LINES '#ff0000')" 0)"
done
background=$(pixel start $EMPTY_MENU_AREA)
check "banner: no button yet" "$(is "$(pixel banner $OK_FACE)" "$background")"
check "start: OK shown" "$(differs "$(pixel start $OK_FACE)" "$background")"
check "start: Back hidden" "$(is "$(pixel start $BACK_FACE)" "$background")"
check "start: information fields hidden" "$(is "$(share start $PROTOCOL_FIELD '#000000')" 0)"
check "connect: Back shown" "$(differs "$(pixel connect $BACK_FACE)" "$background")"
check "connect: protocol field shown" "$(more "$(share connect $PROTOCOL_FIELD '#000000')" 0.3)"
[ "$failures" -eq 0 ]
