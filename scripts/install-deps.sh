#!/bin/sh
# Installs the Debian packages that building, testing and running the tester need, when any
# is missing, through sudo when not root. Both ./test and ./run start with it.
set -eu

PACKAGES="g++ cmake make qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox xdotool imagemagick clang libclang-rt-14-dev"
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
