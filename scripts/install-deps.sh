#!/bin/sh
# Installs the Debian packages that building, testing and running the tester need, when any
# is missing, through sudo when not root. ./test, ./run and ./windows start with it.
#   install-deps.sh [windows]   windows: also what the Windows build and its tests under
#                               Wine need (./windows, ./test)
set -eu

PACKAGES="g++ cmake make qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox xdotool imagemagick"
# The cross compiler, the tools that fetch and build Qt's source, zip, and Wine to run the result.
if [ "${1:-}" = windows ]; then
    PACKAGES="$PACKAGES g++-mingw-w64-x86-64-posix dpkg-dev ninja-build zip unzip wine wine64"
fi
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    echo "installing:$missing"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
fi
