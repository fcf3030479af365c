# Sourced by the window tests that compare the LED displays of two runs, pixel for pixel:
# the displays draw every pixel themselves, so they match across interfaces and builds.
# Regions are in the window's client coordinates: the menu area starts at (8, 480), the
# value area at (8, -8).
MENU_LINES="392x105+513+501"
INFO_FIELDS="306x36+176+500 305x36+176+549 305x33+176+603 305x38+176+649"
TROUBLE_CODE_ROWS="913x129+56+232"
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
# Share of a region's pixels in the given colour.
share() { # SCREENSHOT REGION COLOUR
    convert "$1" -crop "$2" +repage -fuzz 5% -fill white -opaque "$3" \
        -fill black +opaque white -format '%[fx:mean]' info:
}
# Pixels of a region that differ between two screenshots.
differing() { # SCREENSHOT SCREENSHOT REGION
    convert "$1" -crop "$3" +repage "$1.crop.png"
    convert "$2" -crop "$3" +repage "$2.crop.png"
    compare -metric AE "$1.crop.png" "$2.crop.png" null: 2>&1 || true
    rm -f "$1.crop.png" "$2.crop.png"
}
