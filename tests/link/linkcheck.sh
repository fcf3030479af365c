#!/bin/sh
# The real serial port and the box commands against eobd-boxsim on a pseudo-terminal, once
# for each frame layout: ISO 9141-2, 11-bit CAN and 29-bit CAN. Then every byte value as
# frame data over a pseudo-terminal left as the kernel makes it (XON/XOFF on), with the line
# the check leaves read back from the terminal; and COM3 linked to a regular file, which
# must be "no port" and keep its contents.
#
#   linkcheck.sh BOXSIM CHECK [WINE_PREFIX]
#
# CHECK is eobd-linkcheck, run in a folder where the simulator links COM3. With a Wine prefix
# folder, CHECK is eobd-linkcheck.exe, run under Wine with the prefix's COM3 linked to the
# same pseudo-terminal: the Windows serial back end against the same box. COM8 exists in
# neither and stands for a port that is not there.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BOXSIM=$(realpath "$1") CHECK=$2 PREFIX=${3:-}
BOX_PORT=3 ABSENT_PORT=8

if [ -n "$PREFIX" ]; then
    . "$HERE/../e2e/wine.sh"
    wine_skip_unless "$CHECK"
fi
CHECK=$(realpath "$CHECK")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/eobd-linkcheck-XXXXXX")
SIM=""
stop_box() {
    [ -n "$SIM" ] || return 0
    kill "$SIM" 2>/dev/null || true
    wait "$SIM" 2>/dev/null || true
    SIM=""
}
cleanup() {
    stop_box
    [ -z "$PREFIX" ] || wine_down
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

if [ -n "$PREFIX" ]; then
    wine_up "$PREFIX"
    rm -f "$WINEPREFIX/dosdevices/com$ABSENT_PORT"
fi

failures=0
# start_box BOXSIM-OPTIONS...: serves on COM$BOX_PORT of the work folder (and of the prefix).
start_box() {
    "$BOXSIM" "$@" --port "$BOX_PORT" --dir "$WORK" >"$WORK/boxsim.log" 2>&1 &
    SIM=$!
    for _ in $(seq 100); do [ -L "$WORK/COM$BOX_PORT" ] && break; sleep 0.1; done
    if [ ! -L "$WORK/COM$BOX_PORT" ]; then
        echo "the simulator did not link COM$BOX_PORT" >&2
        cat "$WORK/boxsim.log" >&2
        exit 1
    fi
    [ -z "$PREFIX" ] || wine_link_com "$BOX_PORT" "$(readlink "$WORK/COM$BOX_PORT")"
}

# run_check ARGS...: the check program on this side of the line.
run_check() {
    if [ -n "$PREFIX" ]; then
        timeout 120 wine "$CHECK" "$@"
    else
        (cd "$WORK" && timeout 120 "$CHECK" "$@")
    fi
}

# case NAME PROTOCOL STANDARD BOXSIM-OPTIONS...
run_case() {
    name=$1 protocol=$2 standard=$3
    shift 3
    echo "== $name =="
    start_box "$@"
    run_check "$BOX_PORT" "$protocol" "$standard" "$ABSENT_PORT" || failures=$((failures + 1))
    stop_box
}

# every_byte NAME PROTOCOL: the line-check car over a terminal as the kernel makes it. The
# check leaves the line at 115200 baud; the terminal must then hold a plain line at that
# speed whatever the back end (stty reads it after the check has closed the port).
every_byte() {
    echo "== every byte value, $1, terminal as the kernel made it =="
    start_box --vehicle bytes --protocol "$2" --kernel-tty
    pty=$(readlink "$WORK/COM$BOX_PORT")
    run_check --every-byte "$BOX_PORT" "$2" || failures=$((failures + 1))
    settings=" $(stty -F "$pty" -a | tr ';\n' '  ') "
    missing=""
    for want in "speed 115200 baud" -parenb -cstopb cs8 -crtscts -ixon -ixoff -icrnl -inlcr \
        -igncr -istrip -opost -icanon -echo -isig; do
        case "$settings" in *" $want "*) ;; *) missing="$missing $want" ;; esac
    done
    if [ -z "$missing" ]; then
        echo "ok: the terminal holds a plain line at 115200 baud"
    else
        echo "FAILED: the terminal lacks$missing:$settings"
        failures=$((failures + 1))
    fi
    stop_box
}

run_case "ISO 9141-2" 1 6 --vehicle petrol
run_case "CAN 11-bit" 128 6 --vehicle petrol --protocol 128
run_case "CAN 29-bit" 512 6 --vehicle diesel
every_byte "ISO 9141-2" 1
every_byte "CAN 11-bit" 128
every_byte "CAN 29-bit" 512

echo "== COM$BOX_PORT linked to a regular file =="
printf 'a file, not a box\n' >"$WORK/file"
cp "$WORK/file" "$WORK/file.before"
ln -sfn "$WORK/file" "$WORK/COM$BOX_PORT"
[ -z "$PREFIX" ] || wine_link_com "$BOX_PORT" "$WORK/file"
run_check --not-a-port "$BOX_PORT" || failures=$((failures + 1))
if cmp -s "$WORK/file" "$WORK/file.before"; then
    echo "ok: the file keeps its contents"
else
    echo "FAILED: the file was written to:"
    od -An -tx1 "$WORK/file"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
