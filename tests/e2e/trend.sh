#!/bin/sh
# A reading's trend in the real window: on the live data screen of the petrol car a click on
# the engine speed display (slot 7) opens its trend over the panels, the trend moves while
# the poll goes on, and Back returns to the panels, every one of them showing a value.
#   trend.sh EOBD BOXSIM SOURCE_DIR OUT_DIR
set -eu
HERE=$(dirname "$0")
OUT=$4
. "$HERE/leds.sh"

RPM_DISPLAY="536,144"
OK="800,640"
BACK="600,640"
"$HERE/screenshot.sh" "$1" "$2" "$3" "$OUT" -- \
    wait:4200 click:$OK wait:600 click:$OK wait:5000 shot:live \
    click:$RPM_DISPLAY wait:1500 shot:trend wait:3000 shot:moved \
    click:$BACK wait:1500 shot:back

# The trend covers the slot grid: (24, 24) of the value area, 961 x 433.
TREND="961x433+32+16"
PLOT="600x380+148+24"
TEXTS="232x200+760+24"
# Fourteen panels in slots 1 to 14.
PANELS=$(echo $SLOT_DISPLAYS | cut -d' ' -f1-14)

black=$(share "$OUT/trend.png" "$TREND" '#000000')
check "trend: LED style, lit dots on black ($black black)" "$(more "$black" 0.85)"
check "trend: a red trace in the plot" "$(more "$(share "$OUT/trend.png" "$PLOT" '#ff0000')" 0.001)"
check "trend: the current value in red beside the plot" \
    "$(more "$(share "$OUT/trend.png" "$TEXTS" '#ff0000')" 0.01)"
check "trend: caption and unit in green beside the plot" \
    "$(more "$(share "$OUT/trend.png" "$TEXTS" '#00ff00')" 0.005)"
moved=$(differing "$OUT/trend.png" "$OUT/moved.png" "$PLOT")
check "trend: moves while the poll goes on ($moved pixels)" "$(more "$moved" 50)"
for shot in live back; do
    n=0
    for region in $PANELS; do
        [ "$(more "$(share "$OUT/$shot.png" "$region" '#ff0000')" 0.01)" = yes ] && n=$((n + 1))
    done
    check "$shot: all 14 panels show a value ($n)" "$(test "$n" -eq 14 && echo yes || echo no)"
done
check "back: the trend is gone" "$(more 0.5 "$(share "$OUT/back.png" "$TREND" '#000000')")"
[ "$failures" -eq 0 ]
