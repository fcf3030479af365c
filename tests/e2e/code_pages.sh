#!/bin/sh
# The trouble-code panel's pages in a real window against the simulated box: a car with
# three codes looks as it always did (its panel compared pixel for pixel with a reference
# shot); a car with seven codes pages through them, then its pending codes, readiness
# monitors and identity, and back to the first page; the count display opens the panel; a
# clear the car refuses while its engine runs keeps the panel open and says why.
#   code_pages.sh EOBD BOXSIM SOURCE_DIR OUT_DIR
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
EOBD=$1 BOXSIM=$2 SOURCE=$3 OUT=$4
mkdir -p "$OUT"
. "$HERE/leds.sh"
OK=800,640 LAMP=961,531 PAGE=508,416 CLEAR=844,416 CODES_BACK=172,416 COUNT=190,56
# The trouble-code panel where it shows over the value area, its buttons included.
CODE_PANEL="977x265+24+208"
CODE_ROWS="913x97+56+232"    # ekd1..ekd3
STATUS_ROW="913x33+56+328"   # ekd4
PAGE_FACE="430,416"          # the page button, left of its caption

# run NAME VEHICLE BOXSIM_OPTIONS STEP...: the live data screen, then the steps. Options
# with --interface elm327 put the simulated adapter on the port instead of the box.
run() {
    name=$1 car=$2 options=$3
    shift 3
    log="$OUT/$name.log"
    rm -rf "$OUT/$name" "$log"
    interface=box
    case "$options" in *elm327*) interface=elm ;; esac
    sent="awk -v interface=$interface -f '$HERE/requests.awk' '$log' 2>/dev/null"
    set -- "wait:4500" "click:$OK" "wait:800" "click:$OK" polled:2 "$@"
    # Each screen that asks the car once is shot when the program has sent nothing for 1.5 s;
    # live data once PID 01 was asked for N times in all.
    settled="until:a=\$(wc -c <'$log'); sleep 1.5; [ \$a = \$(wc -c <'$log') ]"
    for s in "$@"; do
        shift
        case $s in
            settled) s=$settled ;;
            polled:*) s="until:[ \$($sent | grep -c '^01 01\$') -ge ${s#polled:} ]" ;;
        esac
        set -- "$@" "$s"
    done
    EOBD_BOXSIM_OPTIONS="--still --log $log $options" "$HERE/screenshot.sh" "$EOBD" "$BOXSIM" \
        "$SOURCE" "$OUT/$name" "$car" -- "$@"
}
shot() { echo "$OUT/$1/$2.png"; }
lit() { more "$(share "$1" "$2" '#00ff00')" 0.01; }
pixel_at() { convert "$1" -format "%[pixel:p{$2}]" info:; }

# Three codes on K-line behind the lamp: the panel as it has always been.
run three diesel "--protocol 1" "click:$LAMP" settled shot:codes
# The reference is the panel alone: crop the shot to it and compare whole.
convert "$(shot three codes)" -crop "$CODE_PANEL" +repage "$OUT/three-panel.png"
n=$(compare -metric AE "$OUT/three-panel.png" "$SOURCE/tests/e2e/reference/codes-three.png" null: 2>&1 || true)
check "three codes: the panel as before ($n pixels differ)" "$([ "$n" = 0 ] && echo yes || echo no)"

# Seven codes: three pages of stored codes, pending, readiness, identity, the first again;
# then the count display opens the panel once more. Behind the box, then behind the
# adapter (the gearbox answering too), whose pages must match the box's pixel for pixel.
pages() {
    run "$1" sevencodes "$2" "click:$LAMP" settled shot:stored1 \
        "click:$PAGE" settled shot:stored2 "click:$PAGE" settled shot:stored3 \
        "click:$PAGE" settled shot:pending "click:$PAGE" settled shot:readiness \
        "click:$PAGE" settled shot:identity "click:$PAGE" settled shot:again \
        "click:$CODES_BACK" polled:4 \
        "click:$COUNT" settled shot:count
}
pages seven ""
pages seven-elm "--interface elm327 --second-ecu"
for page in stored1 stored2 stored3 pending readiness identity again count; do
    n=$(differing "$(shot seven $page)" "$(shot seven-elm $page)" "$TROUBLE_CODE_ROWS")
    check "seven codes, $page: the adapter's as the box's ($n pixels differ)" \
        "$([ "$n" = 0 ] && echo yes || echo no)"
done
background=$(pixel_at "$(shot seven stored1)" 700,416)
check "seven codes: the page button is there" \
    "$([ "$(pixel_at "$(shot seven stored1)" $PAGE_FACE)" != "$background" ] && echo yes || echo no)"
previous=""
for page in stored1 stored2 stored3 pending readiness identity; do
    check "seven codes, $page: the rows and the fourth row are lit" \
        "$(lit "$(shot seven $page)" "$STATUS_ROW")"
    if [ -n "$previous" ]; then
        n=$(differing "$(shot seven $previous)" "$(shot seven $page)" "$TROUBLE_CODE_ROWS")
        check "seven codes: $page differs from $previous" "$([ "$n" != 0 ] && echo yes || echo no)"
    fi
    previous=$page
done
for again in again count; do
    n=$(differing "$(shot seven stored1)" "$(shot seven $again)" "$TROUBLE_CODE_ROWS")
    check "seven codes: $again shows the first page ($n pixels differ)" \
        "$([ "$n" = 0 ] && echo yes || echo no)"
done
requests() { awk -v interface=box -f "$HERE/requests.awk" "$OUT/$1.log"; }
check "seven codes: each page asked for once" "$(
    r=$(requests seven)
    [ "$(echo "$r" | grep -c '^07$')" = 1 ] && [ "$(echo "$r" | grep -c '^09 02$')" = 1 ] &&
        [ "$(echo "$r" | grep -c '^03$')" = 3 ] && echo yes || echo no)"

# A clear refused while the engine runs: the panel stays, its fourth row says why.
run refused petrol "--engine-running" "click:$LAMP" settled shot:codes "click:$CLEAR" settled \
    shot:refused
check "refused clear: the panel stays open" "$(
    n=$(differing "$(shot refused codes)" "$(shot refused refused)" "$CODE_ROWS")
    [ "$n" = 0 ] && echo yes || echo no)"
check "refused clear: the fourth row says why" "$(lit "$(shot refused refused)" "$STATUS_ROW")"
check "refused clear: the clear was sent" \
    "$(requests refused | grep -q '^04$' && echo yes || echo no)"
[ "$failures" -eq 0 ]
