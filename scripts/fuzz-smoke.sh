#!/bin/sh
# Builds the fuzz targets with clang in build-fuzz/ (every library instrumented for coverage
# and the address and undefined-behaviour sanitizers) and runs each on a copy of its seed
# corpus in fuzz/corpus/<target>/. A finding fails the run; its input is kept in
# build-fuzz/fuzz-findings/. Without clang it says so and does nothing.
#   scripts/fuzz-smoke.sh                        # a few seconds per target (./test)
#   FUZZ_SECONDS=600 scripts/fuzz-smoke.sh       # a long run
#   FUZZ_SECONDS=600 scripts/fuzz-smoke.sh seven_fuzz dmatrix_fuzz
set -eu
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ not found: the fuzz targets are not run"
    exit 0
fi

BUILD="${FUZZ_BUILD_DIR:-build-fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-5}"
JOBS="$(nproc 2>/dev/null || echo 2)"
TARGETS="${*:-boxanswers_fuzz elmanswers_fuzz textfile_fuzz menutext_fuzz troublecodes_fuzz seven_fuzz dmatrix_fuzz}"

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DEOBD_FUZZ=ON \
    ${EOBD_CMAKE_ARGS:-}
# shellcheck disable=SC2086
cmake --build "$BUILD" -j "$JOBS" --target $TARGETS

export QT_QPA_PLATFORM=offscreen
root="$(pwd)"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
findings="$root/$BUILD/fuzz-findings"
mkdir -p "$findings"
for target in $TARGETS; do
    echo "== $target: ${SECONDS_EACH} s =="
    corpus="$(mktemp -d)"
    cp "$root/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
    status=0
    "$root/$BUILD/fuzz/$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
        -artifact_prefix="$findings/$target-" "$corpus" || status=$?
    rm -rf "$corpus"
    if [ "$status" -ne 0 ]; then
        echo "$target found a fault; its input is in $findings/"
        exit "$status"
    fi
done
