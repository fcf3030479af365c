#!/bin/sh
# Builds, once, the minimal Qt for Windows that eobd.exe needs (Core, Gui, Widgets, the
# windows platform plugin and the windowsvista style), cross-compiled with MinGW-w64 from
# Debian's own qt6-base source. The result is cached outside the clone and reused; the last
# line printed is its folder. The folder's name carries a short hash of everything the build
# depends on (the configure options, the Qt version, the MinGW compiler, the toolchain file),
# so a cache made with other options is never taken for this one.
#   EOBD_WINDOWS_QT   where the Qt goes (default: $XDG_CACHE_HOME or ~/.cache,
#                     /eobd/qt6-mingw64-<hash>); it is used only when its stamp matches
# Takes about 19 minutes on two idle cores the first time; then it only prints the folder.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/eobd"
HOST_INFO=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo
MINGW_CXX=x86_64-w64-mingw32-g++-posix

# Only what eobd.exe loads is built. It draws text through the windows platform plugin's GDI
# font database (FreeType serves only `-platform windows:fontengine=freetype`, and the
# offscreen platform plugin); its one picture is a PNG, read by QtGui itself (the gif, ico
# and jpeg image format plugins are never loaded nor shipped); the direct2d platform plugin
# (a second copy of the windows one) is never loaded. Harfbuzz stays: it shapes every label.
CONFIGURE_OPTIONS="-xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
    -qt-host-path /usr -release -opensource -confirm-license
    -nomake examples -nomake tests -no-opengl -no-dbus -no-icu
    -qt-zlib -qt-libpng -qt-harfbuzz -qt-pcre -no-freetype -no-libjpeg -no-gif -no-ico
    -no-feature-sql -no-feature-network -no-feature-testlib -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-direct2d1_1"
CMAKE_OPTIONS="-DFEATURE_tabletevent=OFF"

# The source is the very version of the installed Qt, whose tools (moc, rcc, uic) it uses.
QT_VERSION=$(dpkg-query -W -f='${Version}' qt6-base-dev)

# What the cached build depends on; its hash names the folder and is its stamp.
KEY=$(printf '%s\n' "$CONFIGURE_OPTIONS" "$CMAKE_OPTIONS" \
    "qt6-base $QT_VERSION" \
    "$($MINGW_CXX --version 2>/dev/null | head -n 1)" | cat - "$ROOT/cmake/mingw-w64.cmake" |
    sha256sum | cut -c 1-12)
PREFIX="${EOBD_WINDOWS_QT:-$CACHE/qt6-mingw64-$KEY}"

if [ -f "$PREFIX/.complete" ] && [ "$(cat "$PREFIX/.complete")" = "$KEY" ]; then
    echo "$PREFIX"
    exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# The source package comes from the same archives, under the same keys, as the installed Qt:
# deb-src entries made from the machine's own deb entries that hold it.
if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
    added=""
    for format in list sources; do
        entries=$(sh "$ROOT/scripts/deb-src.sh" "$format" qt6-base-dev)
        [ -n "$entries" ] || continue
        printf '%s\n' "$entries" | $SUDO sh -c "cat > /etc/apt/sources.list.d/eobd-deb-src.$format"
        added="$added eobd-deb-src.$format"
    done
    if [ -z "$added" ]; then
        echo "no apt source of this machine holds qt6-base-dev: cannot fetch the Qt source" >&2
        exit 1
    fi
    echo "added the deb-src entries of the apt sources that hold Qt:$added" >&2
    $SUDO apt-get update -q >&2
fi

# A folder named by the caller is emptied only when it holds a Qt made here.
if [ -z "${EOBD_WINDOWS_QT:-}" ] || [ -f "$PREFIX/.complete" ]; then
    rm -rf "$PREFIX"
fi
WORK="$CACHE/qt6-mingw64-$KEY-build"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"
apt-get source -q --download-only "qt6-base=$QT_VERSION" >&2
dpkg-source --no-check -x qt6-base_*.dsc src >&2
mkdir build
cd build
# shellcheck disable=SC2086
../src/configure -prefix "$PREFIX" $CONFIGURE_OPTIONS \
    -- -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DQt6HostInfo_DIR="$HOST_INFO" $CMAKE_OPTIONS >&2
cmake --build . --parallel "$(nproc 2>/dev/null || echo 2)" >&2
cmake --install . >&2
echo "$KEY" > "$PREFIX/.complete"
cd /
rm -rf "$WORK"
echo "$PREFIX"
