#!/bin/sh
# The tester in a real window with an ELM327 adapter on its port instead of the box, for each
# protocol family: the same car goes through the same screens once behind the box (which
# reports chip 327 and firmware 1.50, as the adapter's "ELM327 v1.5" reads) and once behind
# the simulated adapter, at its usual 38400 baud and at the other ends of the tester's rate
# search, 9600 and 115200. The LED displays must match pixel for pixel: identification fields
# (protocol, standard, "327 v1.50", fuel), live data, trouble codes, freeze frame, and the
# live data after clearing the codes; for the car-less adapter the screen the box without a
# car leads to.
#   elm_screens.sh EOBD BOXSIM SOURCE_DIR OUT_DIR [CASE...]
# With ELM_WINDOWS_ZIP and ELM_WINEPREFIX set, the adapter's runs are made by the Windows
# build from that zip under Wine in that prefix (its serial back end sets the rates), the
# box's by EOBD: the LED displays draw every pixel themselves, so they match across builds.
# CASE (default all): petrol (ISO 9141-2), kwp (KWP2000 fast init), j1850 (J1850 VPWM, the
# adapter at 9600 baud), can11 (11-bit CAN, a second control unit answering too, three codes
# in two frames), diesel (29-bit CAN, the adapter at 115200 baud), nocar.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
EOBD=$1 BOXSIM=$2 SOURCE=$3 OUT=$4
shift 4
CASES=${*:-petrol kwp j1850 can11 diesel nocar}
mkdir -p "$OUT"
ELM_EOBD=$EOBD
if [ -n "${ELM_WINDOWS_ZIP:-}" ]; then
    . "$HERE/wine.sh"
    wine_skip_unless "$ELM_WINDOWS_ZIP"
    rm -rf "$OUT/package"
    unzip -q "$ELM_WINDOWS_ZIP" -d "$OUT/package"
    ELM_EOBD="$OUT/package/eobd/eobd.exe"
    # COM3, so that no port Wine maps by itself is in the way.
    export EOBD_PORT=3 EOBD_WINEPREFIX="$ELM_WINEPREFIX"
fi

. "$HERE/leds.sh"
OK=800,640 BACK=620,640 EXIT=620,680 LAMP=961,531 MARKER=935,602
CODES_BACK=172,416 CLEAR=844,416
FREEZE_CODE="185x49+104+40"

same_leds() {
    case_=$1 shot=$2
    shift 2
    for region in "$@"; do
        n=$(differing "$OUT/$case_-box/$shot.png" "$OUT/$case_-elm/$shot.png" "$region")
        check "$case_ $shot: $region as behind the box ($n pixels differ)" \
            "$([ "$n" = 0 ] && echo yes || echo no)"
    done
}

# The requests the PC sent, one a line ("01 0C", "03", "04"), by the simulator's record of
# the bytes it received: INTERFACE box or elm.
requests() { # LOG INTERFACE
    awk -v interface="$2" -f "$HERE/requests.awk" "$1" 2>/dev/null
}

# run CASE INTERFACE VEHICLE BOXSIM_OPTIONS: one pass through the screens.
run() {
    dir="$OUT/$1-$2" log="$OUT/$1-$2.log" car=$3
    rm -rf "$dir" "$log"
    options="--still --log $log $4"
    if [ "$2" = box ]; then
        # A box a little late on every request, so that the shots below have time to be
        # taken in the same part of the pass as through the slower adapter.
        options="$options --chip 327 --firmware 150 --late 40"
    fi
    sent="awk -v interface=$2 -f '$HERE/requests.awk' '$log' 2>/dev/null"
    # Waits on what the program asked, not on time, so a slow machine or a slow line rate
    # cannot take the shot early: live data once the second pass asks for PID 01 again; a
    # screen that asks once (codes, freeze frame) once the program has sent nothing for
    # 1.5 s; live data after clearing once the codes were cleared and PID 01 was asked twice
    # after that (a click can wait behind a step: the clear may not have been sent yet).
    polled="until:[ \$($sent | grep -c '^01 01\$') -ge 2 ]"
    settled="until:a=\$(wc -c <'$log'); sleep 1.5; [ \$a = \$(wc -c <'$log') ]"
    # Readings that share a panel (PIDs 0A to 23) show one after the other within a pass: a
    # shot of live data is taken while the pass asks for none of them, so that panel shows
    # the last of them.
    unshared="until:! $sent | grep '^01 ' | tail -n 1 | grep -q '^01 \(0[A-F]\|1[0-9A-F]\|2[0-3]\)\$'"
    repolled="until:$sent | awk '/^04\$/ { cleared = 1; n = 0 } /^01 01\$/ { n++ } END { exit !(cleared && n >= 2) }'"
    if [ "$car" = nocar ]; then
        steps="wait:4500 click:$OK wait:800 click:$OK wait:9000 shot:novehicle click:$EXIT gone:15000"
    else
        steps="wait:4500 click:$OK wait:800 click:$OK polled unshared shot:live
               click:$LAMP settled shot:codes click:$CODES_BACK wait:3000
               click:$MARKER settled shot:freeze click:$BACK wait:6000
               click:$LAMP settled click:$CLEAR repolled unshared shot:cleared
               click:$EXIT gone:15000"
    fi
    set --
    for s in $steps; do
        case $s in
            polled) set -- "$@" "$polled" ;;
            settled) set -- "$@" "$settled" ;;
            repolled) set -- "$@" "$repolled" ;;
            unshared) set -- "$@" "$unshared" ;;
            *) set -- "$@" "$s" ;;
        esac
    done
    program=$EOBD
    [ "$2" = box ] || program=$ELM_EOBD
    EOBD_BOXSIM_OPTIONS="$options" "$HERE/screenshot.sh" "$program" "$BOXSIM" "$SOURCE" "$dir" \
        "$car" -- "$@"
}

for case_ in $CASES; do
    case $case_ in
        petrol) vehicle=petrol extra="" elm="" ;;
        kwp) vehicle=petrol extra="--protocol 8" elm="" ;;
        j1850) vehicle=j1850 extra="" elm="--baud 9600" ;;
        can11) vehicle=diesel extra="--protocol 128" elm="--second-ecu" ;;
        diesel) vehicle=diesel extra="" elm="--baud 115200" ;;
        nocar) vehicle=nocar extra="" elm="" ;;
        *) echo "unknown case $case_" >&2; exit 2 ;;
    esac
    echo "== $case_: $vehicle $extra, ELM327 $elm =="
    run "$case_" box "$vehicle" "$extra"
    run "$case_" elm "$vehicle" "$extra --interface elm327 $elm"
    if [ "$vehicle" = nocar ]; then
        same_leds "$case_" novehicle $MENU_LINES $INFO_FIELDS
        check "$case_: the chip field is lit" \
            "$(more "$(share "$OUT/$case_-elm/novehicle.png" 305x38+176+649 '#000000')" 0.2)"
        continue
    fi
    # shellcheck disable=SC2086 # the regions are words
    {
        same_leds "$case_" live $MENU_LINES $INFO_FIELDS $SLOT_DISPLAYS
        same_leds "$case_" codes $MENU_LINES $INFO_FIELDS $TROUBLE_CODE_ROWS
        same_leds "$case_" freeze $MENU_LINES $INFO_FIELDS $SLOT_DISPLAYS $FREEZE_CODE
        same_leds "$case_" cleared $MENU_LINES $INFO_FIELDS $SLOT_DISPLAYS
    }
    check "$case_: the trouble code rows are lit" \
        "$(more "$(share "$OUT/$case_-elm/codes.png" $TROUBLE_CODE_ROWS '#00ff00')" 0.01)"
    check "$case_: the freeze frame's code is lit" \
        "$(more "$(share "$OUT/$case_-elm/freeze.png" $FREEZE_CODE '#00ff00')" 0.01)"
    check "$case_: codes cleared through the adapter" \
        "$(requests "$OUT/$case_-elm.log" elm | grep -q '^04$' && echo yes || echo no)"
done
[ "$failures" -eq 0 ]
