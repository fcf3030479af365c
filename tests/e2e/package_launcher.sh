#!/bin/sh
# The Debian package as a user meets it: built with cpack, unpacked as dpkg would install it,
# and its launcher started from the desktop entry's command with the simulator option in a
# real window, up to the live data of the simulated car.
#   package_launcher.sh BUILD_DIR SOURCE_DIR OUT_DIR
set -eu
BUILD=$(realpath "$1") SOURCE=$(realpath "$2") OUT=$3
HERE=$(dirname "$0")
mkdir -p "$OUT"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/eobd-package-XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

failures=0
check() {
    if [ "$2" = yes ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
has() { grep -q -- "$2" "$1" && echo yes || echo no; }

(cd "$BUILD" && cpack -G DEB -B "$WORK/deb" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log" >&2; exit 1; }
DEB=$(ls "$WORK"/deb/eobd_*.deb)
dpkg-deb -f "$DEB" Depends >"$WORK/depends"
echo "Depends: $(cat "$WORK/depends")"
for p in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 qt6-qpa-plugins; do
    check "package depends on $p" "$(has "$WORK/depends" "$p")"
done
dpkg-deb -c "$DEB" >"$WORK/contents"
for f in usr/bin/eobd usr/bin/eobd-boxsim usr/bin/eobd-launcher usr/share/eobd/menutexts.txt \
    usr/share/eobd/DTCtexts.txt usr/share/applications/eobd.desktop \
    usr/share/icons/hicolor/scalable/apps/eobd.svg; do
    check "package holds /$f" "$(has "$WORK/contents" " ./$f\$")"
done

# Installed as dpkg would, into a root of our own; a home of our own for the working folder.
dpkg-deb -x "$DEB" "$WORK/root"
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data"
mkdir -p "$HOME"
LAUNCHER=$(sed -n 's/^Exec=\([^ ]*\)$/\1/p' "$WORK/root/usr/share/applications/eobd.desktop")
check "desktop entry starts the launcher" "$( [ "$LAUNCHER" = eobd-launcher ] && echo yes || echo no)"

# Live data after OK, OK: the petrol car's panels light red segments in the value area.
EOBD_LAUNCHER="$WORK/root/usr/bin/$LAUNCHER" "$HERE/screenshot.sh" none none "$SOURCE" "$OUT" -- \
    wait:4500 click:800,640 wait:600 click:800,640 wait:3000 shot:package-live
red=$(convert "$OUT/package-live.png" -crop 1009x470+8+8 +repage -fuzz 5% -fill white \
    -opaque '#ff0000' -fill black +opaque white -format '%[fx:mean]' info:)
check "launcher with the simulator reaches live data" \
    "$(awk "BEGIN { print ($red > 0.002) ? \"yes\" : \"no\" }")"

FOLDER="$XDG_DATA_HOME/eobd"
check "working folder got the sample menu texts" \
    "$(cmp -s "$FOLDER/menutexts.txt" "$SOURCE/assets/menutexts.txt" && echo yes || echo no)"
check "working folder got the sample trouble code texts" \
    "$(cmp -s "$FOLDER/DTCtexts.txt" "$SOURCE/assets/DTCtexts.txt" && echo yes || echo no)"
# A user's own file is never overwritten: the launcher's --help leaves the folder alone, and a
# start without a display ends at once, after the folder is prepared.
echo "my own" >"$FOLDER/DTCtexts.txt"
env -u DISPLAY QT_QPA_PLATFORM=offscreen timeout 5 "$WORK/root/usr/bin/$LAUNCHER" --simulator nocar \
    >"$WORK/second.log" 2>&1 &
sleep 3
kill "$!" 2>/dev/null || true
wait "$!" 2>/dev/null || true
check "a second start keeps the user's file" "$(has "$FOLDER/DTCtexts.txt" '^my own$')"
check "the launcher tells where the working folder is" "$(has "$WORK/second.log" "working folder $FOLDER")"
[ "$failures" -eq 0 ]
