#!/bin/sh
# The tester in a real window with an ELM327 adapter that behaves as real ones do, each run
# compared with the same car behind the box (LED displays pixel for pixel):
#   late-9600, late-38400, late-115200
#                  every answer 300 ms late (Bluetooth, slow clones) at each end of the rate
#                  search and at the usual rate: connect and live data
#   reset          the adapter restarts during live data (a supply dip while cranking): set
#                  up again and polling again within two seconds
#   gearbox-kline, gearbox-can
#                  the gearbox answers before the engine: the engine's live data and codes
#   elm_faults.sh EOBD BOXSIM SOURCE_DIR OUT_DIR [CASE...]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
EOBD=$1 BOXSIM=$2 SOURCE=$3 OUT=$4
shift 4
CASES=${*:-late-9600 late-38400 late-115200 reset gearbox-kline gearbox-can}
mkdir -p "$OUT"

. "$HERE/leds.sh"
OK=800,640 EXIT=620,680 LAMP=961,531

same_leds() { # RUN SHOT REFERENCE REGION...
    run_=$1 shot=$2 reference=$3
    shift 3
    for region in "$@"; do
        n=$(differing "$OUT/$reference/$shot.png" "$OUT/$run_/$shot.png" "$region")
        check "$run_ $shot: $region as behind the box ($n pixels differ)" \
            "$([ "$n" = 0 ] && echo yes || echo no)"
    done
}

# run NAME VEHICLE BOXSIM_OPTIONS CODES(yes|no) [STEP...]: the screens up to live data (and
# the trouble codes), shot once the second pass asks for PID 01 again.
run() {
    name=$1 car=$2 options=$3 codes=$4
    shift 4
    dir="$OUT/$name" log="$OUT/$name.log"
    rm -rf "$dir" "$log"
    interface=elm
    case "$options" in *elm327*) ;; *) interface=box options="$options --chip 327 --firmware 150 --late 40" ;; esac
    sent="awk -v interface=$interface -f '$HERE/requests.awk' '$log' 2>/dev/null"
    # The second pass after the last setting sent (a reset sets the adapter up again).
    polled="until:$sent | awk '/^AT/ { n = 0 } /^01 01\$/ { n++ } END { exit !(n >= 2) }'"
    unshared="until:! $sent | grep '^01 ' | tail -n 1 | grep -q '^01 \(0[A-F]\|1[0-9A-F]\|2[0-3]\)\$'"
    settled="until:a=\$(wc -c <'$log'); sleep 1.5; [ \$a = \$(wc -c <'$log') ]"
    set -- wait:4500 "click:$OK" wait:800 "click:$OK" "$@" "$polled" "$unshared" shot:live
    [ "$codes" = no ] || set -- "$@" "click:$LAMP" "$settled" shot:codes
    set -- "$@" "click:$EXIT" gone:15000
    EOBD_BOXSIM_OPTIONS="--still --log $log $options" "$HERE/screenshot.sh" "$EOBD" "$BOXSIM" \
        "$SOURCE" "$dir" "$car" -- "$@"
}

# The box's run of a car, once per invocation.
references=" "
reference() { # NAME VEHICLE OPTIONS CODES
    case "$references" in *" $1 "*) return 0 ;; esac
    run "$1" "$2" "$3" "$4"
    references="$references$1 "
}

now() { date +%s.%N; }

for case_ in $CASES; do
    echo "== $case_ =="
    case $case_ in
        late-*)
            baud=${case_#late-}
            reference box-diesel diesel "" no
            run "$case_" diesel "--interface elm327 --late 300 --baud $baud" no
            # shellcheck disable=SC2086 # the regions are words
            same_leds "$case_" live box-diesel $MENU_LINES $INFO_FIELDS $SLOT_DISPLAYS
            ;;
        reset)
            reference box-diesel diesel "" no
            log="$OUT/reset.log"
            sent="awk -v interface=elm -f '$HERE/requests.awk' '$log' 2>/dev/null"
            # The restart comes with the 21st request; the adapter is set up again (ATE0 a
            # second time), and the first request after its protocol is sent again.
            restarted="until:[ \$($sent | grep -vc '^AT') -ge 21 ] && date +%s.%N >'$OUT/reset-at'"
            recovered="until:$sent | awk '/^ATSP/ { n++; after = 0; next } n >= 2 && !/^AT/ { after++ } END { exit !(after >= 1) }' && date +%s.%N >'$OUT/recovered-at'"
            run reset diesel "--interface elm327 --reset-after 20" no "$restarted" "$recovered"
            took=$(awk "BEGIN { print $(cat "$OUT/recovered-at") - $(cat "$OUT/reset-at") }")
            check "reset: polling again $took s after the restart" "$(more 2 "$took")"
            check "reset: set up again" \
                "$(awk -v interface=elm -f "$HERE/requests.awk" "$log" | grep -c '^ATE0$' | awk '{ print ($1 >= 2) ? "yes" : "no" }')"
            # shellcheck disable=SC2086
            same_leds reset live box-diesel $MENU_LINES $INFO_FIELDS $SLOT_DISPLAYS
            ;;
        gearbox-kline)
            reference box-petrol petrol "" yes
            run "$case_" petrol "--interface elm327 --second-ecu-first" yes
            # shellcheck disable=SC2086
            {
                same_leds "$case_" live box-petrol $MENU_LINES $INFO_FIELDS $SLOT_DISPLAYS
                same_leds "$case_" codes box-petrol $MENU_LINES $TROUBLE_CODE_ROWS
            }
            ;;
        gearbox-can)
            reference box-can11 diesel "--protocol 128" yes
            run "$case_" diesel "--protocol 128 --interface elm327 --second-ecu-first" yes
            # shellcheck disable=SC2086
            {
                same_leds "$case_" live box-can11 $MENU_LINES $INFO_FIELDS $SLOT_DISPLAYS
                same_leds "$case_" codes box-can11 $MENU_LINES $TROUBLE_CODE_ROWS
            }
            ;;
        *) echo "unknown case $case_" >&2; exit 2 ;;
    esac
done
[ "$failures" -eq 0 ]
