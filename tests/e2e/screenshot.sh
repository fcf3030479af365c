#!/bin/sh
# Starts the tester in a real X window against the simulated box and takes screenshots.
#
#   screenshot.sh EOBD BOXSIM SOURCE_DIR OUT_DIR [VEHICLE] -- STEP...
#
# A fresh Xvfb display with openbox, a temporary working folder holding the sample
# menutexts.txt and DTCtexts.txt (or $MENUTEXTS / $DTCTEXTS), eobd-boxsim serving VEHICLE
# (default petrol) as COM1 there, and eobd started there and waited for until maximised.
# Steps, in order (x,y in the window's client coordinates):
#   wait:MS        let MS milliseconds pass
#   click:X,Y      left click
#   shot:NAME      screenshot of the window's client area to OUT_DIR/NAME.png,
# so pixel checks use the same client coordinates as the clicks. OUT_DIR/window.txt
# receives the window's size ("W H"). Everything started here is stopped on exit.
# With EOBD_LAUNCHER set, that launcher is started with --simulator VEHICLE instead, and
# it makes its own folders and simulator. XVFB_SCREEN sets the screen (default 1280x1024x24).
set -eu

if [ $# -lt 5 ]; then
    sed -n '2,14p' "$0" >&2
    exit 2
fi
EOBD=$(realpath "$1") BOXSIM=$(realpath "$2") SOURCE=$(realpath "$3") OUT=$4
shift 4
VEHICLE=petrol
if [ "$1" != "--" ]; then VEHICLE=$1; shift; fi
[ "$1" = "--" ] && shift

mkdir -p "$OUT"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/eobd-e2e-XXXXXX")
PIDS=""
cleanup() {
    for p in $PIDS; do kill "$p" 2>/dev/null || true; done
    for p in $PIDS; do wait "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# A display number nobody holds.
DISPLAY_NUMBER=90
while [ -e "/tmp/.X${DISPLAY_NUMBER}-lock" ] || [ -e "/tmp/.X11-unix/X${DISPLAY_NUMBER}" ]; do
    DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
export DISPLAY=":$DISPLAY_NUMBER"
Xvfb "$DISPLAY" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS="$! $PIDS"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$WORK/openbox.log" 2>&1 &
PIDS="$! $PIDS"
# The window manager is up once it publishes its desktops; only then is "maximised" real.
for _ in $(seq 100); do xdotool get_num_desktops >/dev/null 2>&1 && break; sleep 0.1; done

if [ -n "${EOBD_LAUNCHER:-}" ]; then
    "$EOBD_LAUNCHER" --simulator "$VEHICLE" >"$WORK/eobd.log" 2>&1 &
    PIDS="$! $PIDS"
else
    cp "${MENUTEXTS:-$SOURCE/assets/menutexts.txt}" "$WORK/menutexts.txt"
    DTC=${DTCTEXTS:-$SOURCE/assets/DTCtexts.txt}
    [ -f "$DTC" ] && cp "$DTC" "$WORK/DTCtexts.txt"

    "$BOXSIM" --vehicle "$VEHICLE" --port 1 --dir "$WORK" >"$WORK/boxsim.log" 2>&1 &
    PIDS="$! $PIDS"
    for _ in $(seq 100); do [ -L "$WORK/COM1" ] && break; sleep 0.1; done
    [ -L "$WORK/COM1" ] || { echo "the simulator did not link COM1" >&2; cat "$WORK/boxsim.log" >&2; exit 1; }

    (cd "$WORK" && exec env QT_QPA_PLATFORM=xcb "$EOBD") >"$WORK/eobd.log" 2>&1 &
    PIDS="$! $PIDS"
fi

# The window is ready once the window manager has maximised it over the whole layout.
# A window found by the search can be gone (or not yet mapped) when its geometry is asked.
WID="" WIDTH=0 HEIGHT=0
for _ in $(seq 600); do
    WID=$(xdotool search --onlyvisible --name '^tarvik$' 2>/dev/null | head -n 1 || true)
    if [ -n "$WID" ] && geometry=$(xdotool getwindowgeometry --shell "$WID" 2>/dev/null); then
        eval "$geometry"
        [ "$WIDTH" -ge 1017 ] && [ "$HEIGHT" -ge 705 ] && break
    fi
    sleep 0.05
done
if [ -z "$WID" ] || [ "$WIDTH" -lt 1017 ]; then
    echo "the window did not open maximised (window ${WID:-none}, ${WIDTH} x ${HEIGHT})" >&2
    cat "$WORK/eobd.log" >&2
    exit 1
fi
echo "$WIDTH $HEIGHT" >"$OUT/window.txt"

for step in "$@"; do
    case "$step" in
        wait:*) sleep "$(awk "BEGIN { print ${step#wait:} / 1000 }")" ;;
        click:*)
            xy=${step#click:}
            xdotool mousemove --window "$WID" "${xy%,*}" "${xy#*,}" click 1
            ;;
        shot:*) import -window "$WID" "$OUT/${step#shot:}.png" ;;
        *) echo "unknown step: $step" >&2; exit 2 ;;
    esac
done
