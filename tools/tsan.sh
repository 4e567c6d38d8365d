#!/usr/bin/env bash
# Builds the test programs in which the audio, timer and main threads meet with clang's
# ThreadSanitizer and runs their threaded tests (every test with "Thread" in its name, and
# the mutex and timer tests);
# fails on any report. tools/test.sh runs it after the AddressSanitizer run.
#
#   TSAN_BUILD=DIR      build folder (default build/tsan)
#   TSAN_PROGRAMS="a b" the test programs (default: the list below)
#   TSAN_FILTER=PATTERN the tests of each program (gtest filter)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TSAN_BUILD:-build/tsan}
filter=${TSAN_FILTER:-*Thread*:Mutex*:Timer*}
# The mixer and its streams, the timer manager and mutexes, the MIDI drivers and parsers,
# the synthesisers and their drivers, and each engine's music and sound (SCUMM's iMUSE and
# chip players among them). A later engine's sound tests join by naming their cases
# "...Thread..." in its test program. test_base runs the whole program (built with the same
# sanitizer) through its start and quit.
programs=${TSAN_PROGRAMS:-test_common test_base test_sound test_sound_softsynth test_sky test_queen test_gob test_sword2 test_scumm}
command -v clang++ >/dev/null || { echo "tsan: clang++ is not installed" >&2; exit 1; }

if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLMAR_TSAN=ON -DPELLMAR_BENCH=OFF >/dev/null

targets=()
for p in $programs; do
  if ninja -C "$build" -t query "$p" >/dev/null 2>&1; then targets+=("$p"); fi
done
[ ${#targets[@]} -gt 0 ] || { echo "tsan: none of the test programs exists" >&2; exit 1; }
cmake --build "$build" --target "${targets[@]}"

export TSAN_OPTIONS=${TSAN_OPTIONS:+$TSAN_OPTIONS:}halt_on_error=0:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp
failed=0
for p in "${targets[@]}"; do
  log=$build/$p.tsan.log
  rc=0
  (cd "$build/test" && "./$p" --gtest_filter="$filter" --gtest_brief=1) >"$log" 2>&1 || rc=$?
  cases=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran.*/\1/p' "$log" | tail -1)
  if [ "$rc" -eq 0 ] && ! grep -q 'WARNING: ThreadSanitizer' "$log"; then
    printf 'tsan: %-24s %4s cases, no report\n' "$p" "${cases:-0}"
  else
    failed=1
    printf 'tsan: %-24s %4s cases, FAILED (exit %d), see %s\n' "$p" "${cases:-?}" "$rc" "$log"
    grep -E -A30 'WARNING: ThreadSanitizer|\[  FAILED  \]' "$log" | head -80 >&2 || true
  fi
done
exit $failed
