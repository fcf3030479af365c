#!/bin/sh
# Back and Exit while an ELM327 adapter searches 20 s for the car's protocol (an adapter
# with no car behind it), in a real window: Back brings the start screen back within a
# second and stops the adapter (a space, so that nothing is repeated); the adapter then
# connects again; Exit during the next search ends the program within a second.
#   adapter_waits.sh EOBD BOXSIM SOURCE_DIR OUT_DIR
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
EOBD=$1 BOXSIM=$2 SOURCE=$3 OUT=$4
mkdir -p "$OUT"
. "$HERE/leds.sh"
OK=800,640 BACK=620,640 EXIT=620,680
OK_FACE=750,640 BACK_FACE=566,640 EMPTY_MENU_AREA=503,620
log="$OUT/adapter.log"
rm -f "$log"
searches="awk -v interface=elm -f '$HERE/requests.awk' '$log' 2>/dev/null | grep -c '^01 00\$'"

EOBD_BOXSIM_OPTIONS="--interface elm327 --search-ms 20000 --log $log" \
    "$HERE/screenshot.sh" "$EOBD" "$BOXSIM" "$SOURCE" "$OUT" nocar -- \
    wait:4500 shot:start click:$OK wait:800 click:$OK \
    "until:[ \$($searches) -ge 1 ]" wait:2000 shot:searching click:$BACK wait:1000 shot:back \
    click:$OK wait:800 click:$OK "until:[ \$($searches) -ge 2 ]" wait:2000 click:$EXIT gone:1000

pixel() { convert "$OUT/$1.png" -format "%[pixel:p{$2}]" info:; }
background=$(pixel start $EMPTY_MENU_AREA)
check "searching: Back offered" "$([ "$(pixel searching $BACK_FACE)" != "$background" ] && echo yes || echo no)"
check "searching: no OK" "$([ "$(pixel searching $OK_FACE)" = "$background" ] && echo yes || echo no)"
n=$(differing "$OUT/start.png" "$OUT/back.png" "$MENU_LINES")
check "a second after Back: the start screen's menu lines ($n pixels differ)" \
    "$([ "$n" = 0 ] && echo yes || echo no)"
check "a second after Back: OK, no Back" \
    "$([ "$(pixel back $OK_FACE)" != "$background" ] && [ "$(pixel back $BACK_FACE)" = "$background" ] && echo yes || echo no)"
# The byte after the first search's 0100 and its CR: a space, which stops the adapter.
after=$(tr '\n' ' ' <"$log" | sed 's/30 31 30 30 0D /|/' | cut -d '|' -f 2 | cut -c 1-2)
check "the adapter stopped by a space (sent: $after)" "$([ "$after" = 20 ] && echo yes || echo no)"
[ "$failures" -eq 0 ]
