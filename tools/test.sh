#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and runs them all,
# then builds the programs and every test with GCC and runs those tests too, then the threaded
# tests under ThreadSanitizer, then each fuzz target for a few seconds.
# One clang build serves the tests and the fuzz targets: its libraries carry the fuzzer's
# coverage, the tests link normally and the fuzz targets link the fuzzer's main.
# The freeware games' data are fetched once into PELLMAR_GAMES (default ~/.cache/pellmar-games);
# the tests that need them are skipped when the fetch fails.
#
#   PELLMAR_JOBS=N     compile and test jobs (default: the number of CPUs)
#   TEST_GCC=0         leave out the GCC build and its tests
#   TEST_TSAN=0        leave out the ThreadSanitizer run
#   TEST_FUZZ=0        leave out the fuzz run
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

games=${PELLMAR_GAMES:-$HOME/.cache/pellmar-games}
tools/fetch-games.sh "$games" >/dev/null 2>&1 || echo "test: freeware game data not fetched; their tests will be skipped" >&2
export PELLMAR_GAMES="$games"

# The tests' temporary folders go into one folder of this run, removed at the end: death tests
# and fuzz inputs end their processes before their folders can be removed.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/pellmar-run-XXXXXX")
trap 'rm -rf "$run_tmp"' EXIT
export TMPDIR="$run_tmp"

jobs=${PELLMAR_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

# A folder configured by another compiler cannot be switched over: start it again.
fresh() { # build-folder compiler
  if [ -f "$1/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)\?$2" "$1/CMakeCache.txt"; then
    rm -rf "$1"
  fi
}

fresh build/test clang++
CC=clang CXX=clang++ cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLMAR_SANITIZE=ON -DPELLMAR_FUZZ=ON >/dev/null
cmake --build build/test
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600

# GCC, the compiler of tools/run.sh and of the handheld's toolchain: the programs and every test
# program, without sanitizers, and their tests. Built to build quickly (-O1 without debug
# information); the benchmarks were built by clang above. The unity batches are the clang
# build's, so that a clash of file-local names shows in both builds or in neither.
if [ "${TEST_GCC:-1}" != 0 ]; then
  fresh build/test-gcc g++
  CC=gcc CXX=g++ cmake -S . -B build/test-gcc -G Ninja -DCMAKE_BUILD_TYPE=Quick -DPELLMAR_BENCH=OFF >/dev/null
  cmake --build build/test-gcc
  ctest --test-dir build/test-gcc --output-on-failure -j "$jobs" --timeout 600
fi

# The tests where the audio, timer and main threads meet, under ThreadSanitizer: only the
# programs that hold them are built, and of the engines' programs only their sound tests run.
if [ "${TEST_TSAN:-1}" != 0 ]; then
  tools/tsan.sh
fi

# The fuzz targets for a few seconds each, from the same build.
if [ "${TEST_FUZZ:-1}" != 0 ]; then
  FUZZ_BUILD=build/test tools/fuzz.sh
fi
