#!/bin/sh
# Starts the tester in a real X window against the simulated box and takes screenshots.
#
#   screenshot.sh EOBD BOXSIM SOURCE_DIR OUT_DIR [VEHICLE] -- STEP...
#
# A fresh Xvfb display with openbox, a temporary working folder holding the sample
# menutexts.txt and DTCtexts.txt (or $MENUTEXTS / $DTCTEXTS), eobd-boxsim serving VEHICLE
# (default petrol) as COM<$EOBD_PORT> (default 1) there, and eobd started there and waited
# for until maximised. EOBD may be the Windows build, eobd.exe: it then runs under Wine in
# the prefix folder $EOBD_WINEPREFIX, whose COM port is linked to the same simulator.
# $EOBD_BOXSIM_OPTIONS are passed on to the simulator. With $EOBD_WORKDIR set, the Windows
# build starts in that folder instead, as its Start-menu shortcut starts it, and reads the
# text files there. With EOBD_COM_TARGET set, no simulator runs: the COM port leads to
# that path instead (a file, say, that is no port).
# Steps, in order (x,y in the window's client coordinates):
#   wait:MS        let MS milliseconds pass
#   click:X,Y      left click
#   shot:NAME      screenshot of the window's client area to OUT_DIR/NAME.png,
#   gone:MS        the program must end within MS milliseconds
#   until:COMMAND  wait (at most 60 s) until the shell command succeeds, checked every 10 ms
# so pixel checks use the same client coordinates as the clicks. OUT_DIR/window.txt
# receives the window's size ("W H"). A COMMAND finds the window's X id in $EOBD_WID, the
# program's process id in $EOBD_PID and the simulator's serial device in $EOBD_PTY.
# Everything started here is stopped on exit.
# With EOBD_LAUNCHER set, that launcher is started with --simulator VEHICLE instead, and
# it makes its own folders and simulator. XVFB_SCREEN sets the screen (default 1280x1024x24).
set -eu

if [ $# -lt 5 ]; then
    sed -n '2,26p' "$0" >&2
    exit 2
fi
EOBD=$(realpath "$1") BOXSIM=$(realpath "$2") SOURCE=$(realpath "$3") OUT=$4
shift 4
VEHICLE=petrol
if [ "$1" != "--" ]; then VEHICLE=$1; shift; fi
[ "$1" = "--" ] && shift

PORT=${EOBD_PORT:-1}
WINDOWS=""
case "$EOBD" in *.exe) WINDOWS=yes ;; esac
if [ -n "$WINDOWS" ]; then
    . "$(dirname "$0")/wine.sh"
    : "${EOBD_WINEPREFIX:?the Windows build runs in the Wine prefix folder EOBD_WINEPREFIX}"
fi

mkdir -p "$OUT"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/eobd-e2e-XXXXXX")
PIDS=""
cleanup() {
    [ -z "$WINDOWS" ] || wine_down
    for p in $PIDS; do kill "$p" 2>/dev/null || true; done
    for p in $PIDS; do wait "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# Xvfb takes a display number nobody holds and says which: tests started side by side
# cannot race for one.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
PIDS="$! $PIDS"
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { echo "Xvfb did not start" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$WORK/display")"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$WORK/openbox.log" 2>&1 &
PIDS="$! $PIDS"
# The window manager is up once it publishes its desktops; only then is "maximised" real.
for _ in $(seq 100); do xdotool get_num_desktops >/dev/null 2>&1 && break; sleep 0.1; done

if [ -n "${EOBD_LAUNCHER:-}" ]; then
    env QT_QPA_PLATFORM=xcb "$EOBD_LAUNCHER" --simulator "$VEHICLE" >"$WORK/eobd.log" 2>&1 &
    PROGRAM=$!
    PIDS="$PROGRAM $PIDS"
else
    # The port digit is the first character of the second line.
    sed "2s/^./$PORT/" "${MENUTEXTS:-$SOURCE/assets/menutexts.txt}" >"$WORK/menutexts.txt"
    DTC=${DTCTEXTS:-$SOURCE/assets/DTCtexts.txt}
    [ -f "$DTC" ] && cp "$DTC" "$WORK/DTCtexts.txt"

    if [ -n "${EOBD_COM_TARGET:-}" ]; then
        ln -s "$(realpath "$EOBD_COM_TARGET")" "$WORK/COM$PORT"
    else
        # shellcheck disable=SC2086 # the options are words
        "$BOXSIM" --vehicle "$VEHICLE" --port "$PORT" --dir "$WORK" ${EOBD_BOXSIM_OPTIONS:-} \
            >"$WORK/boxsim.log" 2>&1 &
        PIDS="$! $PIDS"
        for _ in $(seq 100); do [ -L "$WORK/COM$PORT" ] && break; sleep 0.1; done
        [ -L "$WORK/COM$PORT" ] || { echo "the simulator did not link COM$PORT" >&2; cat "$WORK/boxsim.log" >&2; exit 1; }
    fi

    if [ -n "$WINDOWS" ]; then
        wine_up "$EOBD_WINEPREFIX"
        wine_link_com "$PORT" "$(readlink "$WORK/COM$PORT")"
        (cd "${EOBD_WORKDIR:-$WORK}" && exec wine "$EOBD") >"$WORK/eobd.log" 2>&1 &
    else
        (cd "$WORK" && exec env QT_QPA_PLATFORM=xcb "$EOBD") >"$WORK/eobd.log" 2>&1 &
    fi
    PROGRAM=$!
    PIDS="$PROGRAM $PIDS"
fi

# The window is ready once the window manager has maximised it over the whole layout.
# A window found by the search can be gone (or not yet mapped) when its geometry is asked.
# Under heavy load the window manager can miss the program's request to be maximised (the
# window keeps its restored 746 x 649); after 10 s it is then asked to maximise it, as a user
# would, so that the window is maximised in the window manager's eyes too (a test that
# restores it needs that), and after 20 s sized to the screen. On a scaled desktop (QT_SCALE_FACTOR) both sizes scale with it: there
# the restored window can be wider than the unscaled layout.
SCALE=${QT_SCALE_FACTOR:-1}
LAYOUT_WIDTH=$(awk "BEGIN { print int(1017 * $SCALE) }")
LAYOUT_HEIGHT=$(awk "BEGIN { print int(705 * $SCALE) }")
WID="" WIDTH=0 HEIGHT=0
for i in $(seq 600); do
    WID=$(xdotool search --onlyvisible --name '^tarvik$' 2>/dev/null | head -n 1 || true)
    if [ -n "$WID" ] && geometry=$(xdotool getwindowgeometry --shell "$WID" 2>/dev/null); then
        eval "$geometry"
        [ "$WIDTH" -ge "$LAYOUT_WIDTH" ] && [ "$HEIGHT" -ge "$LAYOUT_HEIGHT" ] && break
        [ "$i" -eq 200 ] && wmctrl -i -r "$WID" -b add,maximized_vert,maximized_horz 2>/dev/null || true
        [ "$i" -eq 400 ] && xdotool windowsize "$WID" 100% 100% 2>/dev/null || true
    fi
    sleep 0.05
done
if [ -z "$WID" ] || [ "$WIDTH" -lt "$LAYOUT_WIDTH" ]; then
    echo "the window did not open maximised (window ${WID:-none}, ${WIDTH} x ${HEIGHT})" >&2
    cat "$WORK/eobd.log" >&2
    exit 1
fi
echo "$WIDTH $HEIGHT" >"$OUT/window.txt"
export EOBD_WID="$WID" EOBD_PID="$PROGRAM"
EOBD_PTY=""
[ -L "$WORK/COM$PORT" ] && EOBD_PTY=$(readlink "$WORK/COM$PORT")
export EOBD_PTY

# An ended program stays a zombie until it is waited for: that is not running.
running() {
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [ "${state#Z}" = "$state" ]
}

for step in "$@"; do
    case "$step" in
        wait:*) sleep "$(awk "BEGIN { print ${step#wait:} / 1000 }")" ;;
        click:*)
            xy=${step#click:}
            xdotool mousemove --window "$WID" "${xy%,*}" "${xy#*,}" click 1
            ;;
        shot:*) import -window "$WID" "$OUT/${step#shot:}.png" ;;
        gone:*)
            for _ in $(seq $((${step#gone:} / 50))); do
                running "$PROGRAM" || break
                sleep 0.05
            done
            if running "$PROGRAM"; then
                echo "the program did not end within ${step#gone:} ms" >&2
                exit 1
            fi
            ;;
        until:*)
            # By the clock: on a loaded machine each check can itself take a while.
            deadline=$(($(date +%s) + 60))
            until sh -c "${step#until:}"; do
                [ "$(date +%s)" -lt "$deadline" ] || { echo "waited in vain for: ${step#until:}" >&2; exit 1; }
                sleep 0.01
            done
            ;;
        *) echo "unknown step: $step" >&2; exit 2 ;;
    esac
done
