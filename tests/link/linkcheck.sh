#!/bin/sh
# The real serial port and the box commands against eobd-boxsim on a pseudo-terminal, once
# for each frame layout: ISO 9141-2, 11-bit CAN and 29-bit CAN.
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
# case NAME PROTOCOL STANDARD BOXSIM-OPTIONS...
run_case() {
    name=$1 protocol=$2 standard=$3
    shift 3
    echo "== $name =="
    "$BOXSIM" "$@" --port "$BOX_PORT" --dir "$WORK" >"$WORK/boxsim.log" 2>&1 &
    SIM=$!
    for _ in $(seq 100); do [ -L "$WORK/COM$BOX_PORT" ] && break; sleep 0.1; done
    if [ ! -L "$WORK/COM$BOX_PORT" ]; then
        echo "the simulator did not link COM$BOX_PORT" >&2
        cat "$WORK/boxsim.log" >&2
        exit 1
    fi
    if [ -n "$PREFIX" ]; then
        wine_link_com "$BOX_PORT" "$(readlink "$WORK/COM$BOX_PORT")"
        timeout 120 wine "$CHECK" "$BOX_PORT" "$protocol" "$standard" "$ABSENT_PORT" ||
            failures=$((failures + 1))
    else
        (cd "$WORK" && timeout 120 "$CHECK" "$BOX_PORT" "$protocol" "$standard" "$ABSENT_PORT") ||
            failures=$((failures + 1))
    fi
    stop_box
}

run_case "ISO 9141-2" 1 6 --vehicle petrol
run_case "CAN 11-bit" 128 6 --vehicle petrol --protocol 128
run_case "CAN 29-bit" 512 6 --vehicle diesel
[ "$failures" -eq 0 ]
