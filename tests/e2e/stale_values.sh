#!/bin/sh
# Values that stopped coming, in a real window: the petrol car's ignition is switched off
# during live data (the simulator answers no request after the first few dozen), behind the
# box and behind an ELM327 adapter. Two seconds later every reading that showed a value shows
# dashes (the same pixels as a reading whose check box is unticked) and the lamp is greyed.
#   stale_values.sh EOBD BOXSIM SOURCE_DIR OUT_DIR
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
EOBD=$1 BOXSIM=$2 SOURCE=$3 OUT=$4
mkdir -p "$OUT"
. "$HERE/leds.sh"
OK=800,640
LOAD_CHECK=48,120                  # the check box of slot 2 (engine load)
LOAD_DISPLAY="145x49+120+120"      # its display
LAMP="66x44+928+509"               # the lamp's picture
# The car answers this many requests: the connection and a few passes of live data.
ANSWERED=60

for interface in box elm; do
    dir="$OUT/$interface" log="$OUT/$interface.log"
    rm -rf "$dir" "$log"
    options="--still --log $log --ignition-off-after $ANSWERED"
    [ "$interface" = elm ] && options="$options --interface elm327"
    asked="awk -v interface=$interface -f '$HERE/requests.awk' '$log' 2>/dev/null | grep -c '^01 '"
    echo "== behind the $interface =="
    # Live data once PID 01 was asked twice; load unticked, its dashes the reference; the
    # stale screen once two passes went unanswered, and two seconds more.
    EOBD_BOXSIM_OPTIONS="$options" "$HERE/screenshot.sh" "$EOBD" "$BOXSIM" "$SOURCE" "$dir" \
        petrol -- wait:4500 click:$OK wait:800 click:$OK \
        "until:[ \$($asked) -ge 20 ]" shot:live click:$LOAD_CHECK \
        "until:[ \$($asked) -ge $((ANSWERED + 30)) ]" wait:2500 shot:stale

    lit=0
    for region in $SLOT_DISPLAYS; do
        [ "$region" = "$LOAD_DISPLAY" ] && continue
        [ "$(share "$dir/live.png" "$region" '#000000')" = 1 ] && continue  # an empty slot
        lit=$((lit + 1))
        check "$interface: $region showed a value" \
            "$([ "$(differing "$dir/live.png" "$dir/stale.png" "$region")" != 0 ] && echo yes || echo no)"
        convert "$dir/stale.png" -crop "$region" +repage "$dir/slot.png"
        convert "$dir/stale.png" -crop "$LOAD_DISPLAY" +repage "$dir/dashes.png"
        n=$(compare -metric AE "$dir/slot.png" "$dir/dashes.png" null: 2>&1 || true)
        check "$interface: $region shows dashes ($n pixels differ)" "$([ "$n" = 0 ] && echo yes || echo no)"
    done
    check "$interface: live data on at least ten displays ($lit)" "$([ "$lit" -ge 10 ] && echo yes || echo no)"
    check "$interface: the lamp was lit" "$(more "$(share "$dir/live.png" "$LAMP" '#ff8000')" 0.05)"
    n=$(differing "$dir/live.png" "$dir/stale.png" "$LAMP")
    check "$interface: the lamp changed ($n pixels)" "$([ "$n" != 0 ] && echo yes || echo no)"
    check "$interface: the lamp is shown greyed" \
        "$(more 0.05 "$(convert "$dir/stale.png" -crop "$LAMP" +repage -colorspace HSL -channel G -separate -format '%[fx:mean]' info:)")"
done
[ "$failures" -eq 0 ]
