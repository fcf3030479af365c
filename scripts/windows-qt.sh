#!/bin/sh
# Builds, once, the minimal Qt for Windows that eobd.exe needs (Core, Gui, Widgets and the
# windows platform plugin), cross-compiled with MinGW-w64 from Debian's own qt6-base source.
# The result is cached outside the clone and reused; the last line printed is its folder.
#   EOBD_WINDOWS_QT   where the Qt goes (default: $XDG_CACHE_HOME or ~/.cache, /eobd/qt6-mingw64)
# Takes about 50 minutes on two cores the first time; then it only prints the folder.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/eobd"
PREFIX="${EOBD_WINDOWS_QT:-$CACHE/qt6-mingw64}"
HOST_INFO=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo

if [ -f "$PREFIX/.complete" ]; then
    echo "$PREFIX"
    exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# The source package comes from the same archive, under the same key, as the installed Qt.
if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
    echo "adding a deb-src entry for bookworm" >&2
    $SUDO sh -c 'cat > /etc/apt/sources.list.d/eobd-deb-src.sources' <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    $SUDO apt-get update -q >&2
fi

WORK="$CACHE/qt6-mingw64-build"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"
apt-get source -q --download-only qt6-base >&2
dpkg-source --no-check -x qt6-base_*.dsc src >&2
mkdir build
cd build
../src/configure -prefix "$PREFIX" \
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
    -qt-host-path /usr -release -opensource -confirm-license \
    -nomake examples -nomake tests -no-opengl -no-dbus -no-icu \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre \
    -no-feature-sql -no-feature-network -no-feature-testlib -no-feature-printsupport \
    -no-feature-concurrent -no-feature-xml \
    -- -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DQt6HostInfo_DIR="$HOST_INFO" -DFEATURE_tabletevent=OFF >&2
cmake --build . --parallel "$(nproc 2>/dev/null || echo 2)" >&2
cmake --install . >&2
touch "$PREFIX/.complete"
cd /
rm -rf "$WORK"
echo "$PREFIX"
