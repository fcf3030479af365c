#!/bin/sh
# The Windows build under Wine with COM3 linked to a regular file, as a mislinked port is
# found: eobd.exe must show its "no port" box at start (the file is no serial device) and
# write nothing into the file, also after OK on the start screen has run the connect step.
#   wine_no_port.sh BOXSIM SOURCE_DIR OUT_DIR WINDOWS_ZIP WINE_PREFIX
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/wine.sh"
BOXSIM=$1 SOURCE=$2 OUT=$3 ZIP=$4 PREFIX=$5
wine_skip_unless "$ZIP"

rm -rf "$OUT"
mkdir -p "$OUT"
unzip -q "$ZIP" -d "$OUT/package"
printf 'a file, not a box\n' >"$OUT/file"
cp "$OUT/file" "$OUT/file.before"

# The message boxes carry the program's name as their title; the main window is "tarvik".
BOX="xdotool search --onlyvisible --name '^eobd\$'"
OK=800,640
export EOBD_PORT=3 EOBD_COM_TARGET="$OUT/file"
EOBD_WINEPREFIX=$PREFIX "$HERE/screenshot.sh" "$OUT/package/eobd/eobd.exe" "$BOXSIM" "$SOURCE" \
    "$OUT/shots" -- "until:$BOX" "until:xdotool windowactivate --sync \$($BOX | head -n 1) key Return" \
    "until:! $BOX" wait:3500 shot:start click:$OK wait:1500 click:$OK wait:3000 shot:no-connection
echo "ok: eobd.exe showed a message box at start and went on to the connect step after it"
if cmp -s "$OUT/file" "$OUT/file.before"; then
    echo "ok: the file keeps its contents"
else
    echo "FAILED: eobd.exe wrote into the file:"
    od -An -tx1 "$OUT/file"
    exit 1
fi
