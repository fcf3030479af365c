#!/bin/sh
# Installs the Debian packages a task needs, when any is missing, through sudo when not root.
#   install-deps.sh run     building and running the program: compiler, CMake, Qt
#   install-deps.sh test    all of run, and the test tools: GoogleTest, Google Benchmark and a
#                           real X display for the window tests (the default)
# ./run starts with `run`, ./test with `test`.
set -eu

RUN_PACKAGES="g++ cmake make qt6-base-dev"
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox xdotool imagemagick
    clang libclang-rt-14-dev dpkg-dev file"

case "${1:-test}" in
    run) PACKAGES=$RUN_PACKAGES ;;
    test) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES" ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac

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
