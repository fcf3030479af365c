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
STEPS="wait:800 shot:banner wait:3500 shot:start click:$OK wait:1000 shot:connect
       click:$OK wait:8000 shot:live click:$LAMP wait:2000 shot:codes click:$EXIT gone:15000"
# COM3, so that no port Wine maps by itself is in the way; readings held still, so that
# both runs show the same values.
export EOBD_PORT=3 EOBD_BOXSIM_OPTIONS=--still
# shellcheck disable=SC2086 # the steps are words
"$HERE/screenshot.sh" "$EOBD" "$BOXSIM" "$SOURCE" "$OUT/linux" -- $STEPS
# shellcheck disable=SC2086
EOBD_WINEPREFIX=$PREFIX "$HERE/screenshot.sh" "$EXE" "$BOXSIM" "$SOURCE" \
    "$OUT/windows" -- $STEPS
echo "ok: eobd.exe went through every screen and ended on Exit"

MENU_LINES="392x105+513+501"
INFO_FIELDS="306x36+176+500 305x36+176+549 305x33+176+603 305x38+176+649"
TROUBLE_CODE_ROWS="913x129+56+232"
LAMP_PICTURE="66x44+928+509"
# The seven-segment displays of the 15 slots of the live data grid.
SLOT_DISPLAYS=""
for left in 120 464 800; do
    for top in 32 120 208 296 384; do SLOT_DISPLAYS="$SLOT_DISPLAYS 145x49+$left+$top"; done
done

failures=0
check() {
    if [ "$2" = yes ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
more() { awk "BEGIN { print ($1 > $2) ? \"yes\" : \"no\" }"; }
# Share of a region's pixels in the given colour, in one run's screenshot.
share() {
    convert "$OUT/$1/$2.png" -crop "$3" +repage -fuzz 5% -fill white -opaque "$4" \
        -fill black +opaque white -format '%[fx:mean]' info:
}
# Pixels of a region that differ between the two runs.
differing() {
    convert "$OUT/linux/$1.png" -crop "$2" +repage "$OUT/linux-crop.png"
    convert "$OUT/windows/$1.png" -crop "$2" +repage "$OUT/windows-crop.png"
    compare -metric AE "$OUT/linux-crop.png" "$OUT/windows-crop.png" null: 2>&1 || true
}
same_leds() {
    shot=$1
    shift
    for region in "$@"; do
        n=$(differing "$shot" "$region")
        check "$shot: LED pixels of $region as on Linux ($n differ)" "$([ "$n" = 0 ] && echo yes || echo no)"
    done
}

check "both windows open at the same size" \
    "$([ "$(cat "$OUT/linux/window.txt")" = "$(cat "$OUT/windows/window.txt")" ] && echo yes || echo no)"
# Wine puts a window's drawing on the X screen only while the program takes messages: the
# banner is there during its pause because the pause lets the window paint.
for shot in banner start connect live codes; do
    check "$shot: menu lines are lit green" "$(more "$(share windows $shot $MENU_LINES '#00ff00')" 0.02)"
done
check "live: the lamp is shown" "$(more "$(share windows live $LAMP_PICTURE '#000000')" 0.2)"
lit=0
for region in $SLOT_DISPLAYS; do
    [ "$(more "$(share windows live "$region" '#ff0000')" 0.01)" = yes ] && lit=$((lit + 1))
done
check "live: $lit of the 15 slot displays show a red reading (the petrol car fills 14)" \
    "$([ "$lit" -ge 14 ] && echo yes || echo no)"
check "codes: the trouble code row is lit" "$(more "$(share windows codes $TROUBLE_CODE_ROWS '#00ff00')" 0.01)"

# shellcheck disable=SC2086 # the regions are words
{
    same_leds banner $MENU_LINES
    same_leds start $MENU_LINES
    same_leds connect $MENU_LINES $INFO_FIELDS
    same_leds live $MENU_LINES $INFO_FIELDS $SLOT_DISPLAYS
    same_leds codes $MENU_LINES $INFO_FIELDS $TROUBLE_CODE_ROWS
}
[ "$failures" -eq 0 ]
