#!/bin/sh
# What the window manager asks of the real window while a step waits.
#  - Maximised again during the banner's pause, the window paints the banner at once over
#    the area that was uncovered, not black until the pause ends.
#  - Closed during live data (a slow box keeps every pass long), it goes the way of Exit:
#    the pass in progress ends, the port is closed before the window goes, nothing more is
#    sent and the program ends.
#   window_manager.sh EOBD BOXSIM SOURCE_DIR OUT_DIR
set -eu
HERE=$(dirname "$0")
OUT=$4
mkdir -p "$OUT"

OK=800,640
MENU_LINES="392x105+513+501"

failures=0
check() {
    if [ "$2" = yes ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
is() { [ "$1" = "$2" ] && echo yes || echo no; }
# The window's width, as the steps' commands see it.
WIDTH='$(xdotool getwindowgeometry --shell $EOBD_WID | sed -n s/^WIDTH=//p)'
MAXIMISED="-b add,maximized_vert,maximized_horz"
RESTORED="-b remove,maximized_vert,maximized_horz"

# Is the program in its banner pause? Its thread sleeps there (nanosleep or clock_nanosleep)
# in slices of 20 ms; once the pause is over it waits for events in poll instead.
IN_PAUSE='for i in $(seq 30); do case $(cut -d" " -f1 /proc/$EOBD_PID/syscall) in 35|230) echo yes; exit 0;; esac; sleep 0.01; done; echo no'
# The banner shot, then the window restored (746 x 649) and maximised again while the pause
# goes on; the menu lines reach past x = 746, into the part that was uncovered. Both shots
# count only when the pause still went on after each (the machine may be too slow to take
# them in its 3 s): then the attempt is repeated.
banner_attempt() {
    rm -f "$OUT/pause-after-"*.txt
    "$HERE/screenshot.sh" "$1" "$2" "$3" "$OUT" -- \
        wait:300 shot:banner "until:{ $IN_PAUSE; } >'$OUT/pause-after-banner.txt'" \
        "until:wmctrl -i -r \$EOBD_WID $RESTORED && [ $WIDTH -lt 1017 ]" \
        "until:wmctrl -i -r \$EOBD_WID $MAXIMISED && [ $WIDTH -ge 1017 ]" \
        wait:400 shot:banner-maximised-again "until:{ $IN_PAUSE; } >'$OUT/pause-after-again.txt'"
}
result=""
for attempt in 1 2 3; do
    # An attempt whose window could not be restored or maximised in time is repeated too.
    banner_attempt "$1" "$2" "$3" || true
    if [ "$(cat "$OUT/pause-after-banner.txt" 2>/dev/null)" = yes ] &&
        [ "$(cat "$OUT/pause-after-again.txt" 2>/dev/null)" = yes ]; then
        convert "$OUT/banner.png" -crop "$MENU_LINES" +repage "$OUT/banner-lines.png"
        convert "$OUT/banner-maximised-again.png" -crop "$MENU_LINES" +repage "$OUT/again-lines.png"
        result=$(compare -metric AE "$OUT/banner-lines.png" "$OUT/again-lines.png" null: 2>&1 || true)
        break
    fi
    echo "attempt $attempt: the shots did not both fall in the banner's pause; again"
done
check "maximised again during the banner's pause: the banner's lines are painted (${result:-no shot in time}: pixels that differ)" \
    "$(is "$result" 0)"

# The bytes the program sent, as one line of hex pairs.
sent() { tr '\n' ' ' <"$1"; }
LOG="$OUT/close-during-pass.log"
HELD="$OUT/port-held-when-gone.txt"
rm -f "$LOG" "$HELD"
# Once the window is gone: does the program, if still running, hold the simulator's port?
HOLDS_PORT='for f in /proc/$EOBD_PID/fd/*; do [ "$(readlink $f)" = "$EOBD_PTY" ] && echo yes; done'
EOBD_BOXSIM_OPTIONS="--late 300 --log $LOG" "$HERE/screenshot.sh" "$1" "$2" "$3" "$OUT" -- \
    wait:4500 click:$OK wait:500 click:$OK \
    "until:tr '\\n' ' ' <'$LOG' | grep -q '02 01 01 '" \
    "until:wmctrl -i -c \$EOBD_WID" \
    "until:! xdotool search --onlyvisible --name '^tarvik\$' >/dev/null 2>&1 && { $HOLDS_PORT; true; } >'$HELD'" \
    gone:10000
echo "sent: $(sent "$LOG")"
check "closed during live data: the port was closed when the window went" \
    "$(is "$(cat "$HELD")" "")"
check "closed during live data: the pass ran to its last reading, nothing after" \
    "$(sent "$LOG" | grep -q '02 01 15 $' && echo yes || echo no)"
check "closed during live data: no second pass" \
    "$(is "$(sent "$LOG" | grep -o '02 01 01 ' | wc -l)" 1)"
[ "$failures" -eq 0 ]
