#!/bin/sh
# Installs the Debian packages a task needs, when any is missing, through sudo when not root.
#   install-deps.sh run       building and running the program: compiler, CMake, Qt
#   install-deps.sh test      all of run, and the test tools: GoogleTest, Google Benchmark, a
#                             real X display for the window tests, clang for the fuzz targets
#                             and the Debian package tools
#   install-deps.sh windows   all of run, and the Windows cross-build: MinGW-w64, the tools
#                             that fetch and build Qt's source, zip, NSIS for the setup
#                             program, and Wine (and Python, which reads the shortcuts) to
#                             run and check the result
# Several tasks may be named at once. ./run starts with `run`, ./windows with `windows`,
# ./test with `test windows` (or `test` alone when EOBD_SKIP_WINDOWS is set).
set -eu

RUN_PACKAGES="g++ cmake make qt6-base-dev"
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox xdotool wmctrl imagemagick
    clang libclang-rt-14-dev dpkg-dev file"
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix dpkg-dev ninja-build zip unzip nsis wine wine64
    python3"

PACKAGES=$RUN_PACKAGES
for task in "${@:-test}"; do
    case "$task" in
        run) ;;
        test) PACKAGES="$PACKAGES $TEST_PACKAGES" ;;
        windows) PACKAGES="$PACKAGES $WINDOWS_PACKAGES" ;;
        *)
            echo "usage: $0 run|test|windows..." >&2
            exit 2
            ;;
    esac
done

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
