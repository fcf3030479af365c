#!/bin/sh
# The Windows build, unpacked from its zip, under Wine in a real X window against the
# simulated petrol car: the banner during its pause, start screen, OK, OK, live data, the
# lamp to the trouble codes, Exit. The Linux build goes through the same screens first; the
# LED displays, which draw every pixel themselves, must match it pixel for pixel (labels
# and buttons use the platform's fonts and look, so they are not compared).
#   wine_window.sh EOBD BOXSIM SOURCE_DIR OUT_DIR WINDOWS_ZIP WINE_PREFIX
# WINDOWS_ZIP may also be an eobd.exe installed in the prefix; it is then started in the
# folder $EOBD_WORKDIR, as its shortcut starts it (wine_setup.sh).
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/wine.sh"
. "$HERE/leds.sh"
EOBD=$1 BOXSIM=$2 SOURCE=$3 OUT=$4 ZIP=$5 PREFIX=$6
wine_skip_unless "$ZIP"

rm -rf "$OUT"
mkdir -p "$OUT"
case "$ZIP" in
    *.zip)
        unzip -q "$ZIP" -d "$OUT/package"
        EXE="$OUT/package/eobd/eobd.exe"
        ;;
    *) EXE=$ZIP ;;
esac

# Client coordinates: the menu area starts at (8, 480), the value area at (8, -8).
OK=800,640
LAMP=961,531
EXIT=624,680
# COM3, so that no port Wine maps by itself is in the way; readings held still, so that
# both runs show the same values. Live data is shot once the second pass asks for PID 01
# (the first pass has filled every display), the codes once the program has sent nothing
# for 1.5 s, by the simulator's record of what the program sent.
export EOBD_PORT=3 EOBD_WINEPREFIX="$PREFIX"
screens() { # PROGRAM RUN
    log="$OUT/$2.log"
    rm -f "$log"
    polled="until:[ \$(awk -v interface=box -f '$HERE/requests.awk' '$log' 2>/dev/null | grep -c '^01 01\$') -ge 2 ]"
    settled="until:a=\$(wc -c <'$log'); sleep 1.5; [ \$a = \$(wc -c <'$log') ]"
    EOBD_BOXSIM_OPTIONS="--still --log $log" "$HERE/screenshot.sh" "$1" "$BOXSIM" "$SOURCE" \
        "$OUT/$2" -- wait:800 shot:banner wait:3500 shot:start click:$OK wait:1000 shot:connect \
        click:$OK "$polled" wait:500 shot:live click:$LAMP "$settled" shot:codes \
        click:$EXIT gone:15000
}
screens "$EOBD" linux
screens "$EXE" windows
echo "ok: eobd.exe went through every screen and ended on Exit"

LAMP_PICTURE="66x44+928+509"
same_leds() {
    shot=$1
    shift
    for region in "$@"; do
        n=$(differing "$OUT/linux/$shot.png" "$OUT/windows/$shot.png" "$region")
        check "$shot: LED pixels of $region as on Linux ($n differ)" "$([ "$n" = 0 ] && echo yes || echo no)"
    done
}

check "both windows open at the same size" \
    "$([ "$(cat "$OUT/linux/window.txt")" = "$(cat "$OUT/windows/window.txt")" ] && echo yes || echo no)"
# Wine puts a window's drawing on the X screen only while the program takes messages: the
# banner is there during its pause because the pause lets the window paint.
for shot in banner start connect live codes; do
    check "$shot: menu lines are lit green" "$(more "$(share "$OUT/windows/$shot.png" $MENU_LINES '#00ff00')" 0.02)"
done
check "live: the lamp is shown" "$(more "$(share "$OUT/windows/live.png" $LAMP_PICTURE '#000000')" 0.2)"
lit=0
for region in $SLOT_DISPLAYS; do
    [ "$(more "$(share "$OUT/windows/live.png" "$region" '#ff0000')" 0.01)" = yes ] && lit=$((lit + 1))
done
check "live: $lit of the 15 slot displays show a red reading (the petrol car fills 14)" \
    "$([ "$lit" -ge 14 ] && echo yes || echo no)"
check "codes: the trouble code row is lit" "$(more "$(share "$OUT/windows/codes.png" $TROUBLE_CODE_ROWS '#00ff00')" 0.01)"

# shellcheck disable=SC2086 # the regions are words
{
    same_leds banner $MENU_LINES
    same_leds start $MENU_LINES
    same_leds connect $MENU_LINES $INFO_FIELDS
    same_leds live $MENU_LINES $INFO_FIELDS $SLOT_DISPLAYS
    same_leds codes $MENU_LINES $INFO_FIELDS $TROUBLE_CODE_ROWS
}
[ "$failures" -eq 0 ]
