#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and runs them all.
# The freeware games' data are fetched once into PELLMAR_GAMES (default ~/.cache/pellmar-games);
# the tests that need them are skipped when the fetch fails.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

games=${PELLMAR_GAMES:-$HOME/.cache/pellmar-games}
tools/fetch-games.sh "$games" >/dev/null 2>&1 || echo "test: freeware game data not fetched; their tests will be skipped" >&2
export PELLMAR_GAMES="$games"

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLMAR_SANITIZE=ON >/dev/null
cmake --build build/test
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600

# The fuzz targets for a few seconds each, when clang is there to build them.
if command -v clang++ >/dev/null; then tools/fuzz.sh; fi
