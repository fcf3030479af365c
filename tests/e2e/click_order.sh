#!/bin/sh
# Clicks made while a long tick blocks the window act before the next tick, in the real
# window: a slow box (every answer's first byte 300 ms late) keeps each tick busy, and the
# simulator's record of the bytes the program sent shows what ran after the click. A click
# held back during a tick acts right after it, also when nothing else happens on screen.
#   click_order.sh EOBD BOXSIM SOURCE_DIR OUT_DIR
set -eu
HERE=$(dirname "$0")
OUT=$4
mkdir -p "$OUT"

OK=800,640 BACK=620,640 EXIT=620,680
# The bytes the program sent, as one line of hex pairs.
sent() { tr '\n' ' ' <"$1"; }
# How often the byte sequence (e.g. "02 01 01 ") was sent.
times_sent() { sent "$1" | grep -o "$2" | wc -l; }

failures=0
check() {
    if [ "$2" = yes ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
is() { [ "$1" = "$2" ] && echo yes || echo no; }

# Back while the box answers PID 01, the first request of the first live pass: the pass
# ends (PID 15 is the petrol car's last reading), then the start screen; no second pass
# asks for PID 01 again.
LOG="$OUT/back-during-pass.log"
rm -f "$LOG"
EOBD_BOXSIM_OPTIONS="--late 300 --log $LOG" "$HERE/screenshot.sh" "$1" "$2" "$3" "$OUT" -- \
    wait:4500 click:$OK wait:500 click:$OK \
    "until:tr '\\n' ' ' <'$LOG' | grep -q '02 01 01 '" click:$BACK \
    "until:tr '\\n' ' ' <'$LOG' | grep -q '02 01 15 '" wait:2500 shot:back-during-pass
echo "sent: $(sent "$LOG")"
check "Back during the first pass: PID 01 asked once" "$(is "$(times_sent "$LOG" '02 01 01 ')" 1)"
background=$(convert "$OUT/back-during-pass.png" -format '%[pixel:p{503,620}]' info:)
back_face=$(convert "$OUT/back-during-pass.png" -format '%[pixel:p{566,640}]' info:)
check "Back during the first pass: the start screen, Back hidden" "$(is "$back_face" "$background")"

# Exit while the box answers the firmware command of the identity: the identity ends
# (chip number, protocol), then the program, without the next screen's request.
LOG="$OUT/exit-during-identity.log"
rm -f "$LOG"
EOBD_BOXSIM_OPTIONS="--late 300 --log $LOG" "$HERE/screenshot.sh" "$1" "$2" "$3" "$OUT" -- \
    wait:4500 click:$OK wait:500 click:$OK \
    "until:grep -qx 04 '$LOG'" click:$EXIT gone:6000
echo "sent: $(sent "$LOG")"
check "Exit during the identity: its commands end it, nothing after" \
    "$(sent "$LOG" | grep -q '04 06 05 $' && echo yes || echo no)"
check "Exit during the identity: no request of the next screen" \
    "$(is "$(times_sent "$LOG" '02 ')" 0)"
# The lamp during live data of a car whose readings hold still: nothing on screen changes
# after the pass in which the click came, yet the click acts at once and the trouble codes
# are read (mode 3), rather than when some further window event comes in.
LAMP=961,531
LOG="$OUT/lamp-still-car.log"
rm -f "$LOG"
EOBD_BOXSIM_OPTIONS="--still --log $LOG" "$HERE/screenshot.sh" "$1" "$2" "$3" "$OUT" -- \
    wait:4500 click:$OK wait:500 click:$OK \
    "until:tr '\\n' ' ' <'$LOG' | grep -q '02 01 15 '" wait:500 click:$LAMP wait:3000
echo "sent: $(sent "$LOG")"
check "the lamp during live data of a still car: the trouble codes are read" \
    "$(sent "$LOG" | grep -q '02 03 ' && echo yes || echo no)"
[ "$failures" -eq 0 ]
