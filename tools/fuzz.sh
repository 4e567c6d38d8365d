#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan), makes their seed inputs
# and runs each one for a bounded time; fails on any crash, leak, hang or sanitizer report.
# The build is the one tools/test.sh makes for the tests, so neither builds the code twice.
#
#   tools/fuzz.sh [SECONDS]        seconds per target (default FUZZ_SECONDS, else 5)
#   FUZZ_SECONDS=600 tools/fuzz.sh a long local run
#   FUZZ_TARGETS="wav smf"         only these targets
#   FUZZ_JOBS=N                    targets run at once (default: the number of CPUs)
#   FUZZ_BUILD=DIR                 build folder (default build/test, shared with the tests)
# The corpus grows in DIR/corpus/<target> from run to run; inputs that fail are kept in
# DIR/findings, each run's output in DIR/logs. Replay one with DIR/fuzz/<target>_fuzz FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-5}}
build=${FUZZ_BUILD:-build/test}
# Absolute: a target may change the working folder while an input runs, and the
# fuzzer's findings must still land here.
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${FUZZ_JOBS:-$(nproc)}
games=${PELLMAR_GAMES:-$HOME/.cache/pellmar-games}
command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed" >&2; exit 1; }

if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLMAR_SANITIZE=ON -DPELLMAR_FUZZ=ON >/dev/null
all=$(cat "$build/fuzz/targets.txt")
targets=()
for t in $all; do
  name=${t%_fuzz}
  if [ -z "${FUZZ_TARGETS:-}" ] || [[ " $FUZZ_TARGETS " == *" $name "* ]]; then targets+=("$name"); fi
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets to run" >&2; exit 1; }
# Only what the targets need: a half-written engine elsewhere does not stop the run.
cmake --build "$build" --target "${targets[@]/%/_fuzz}" fuzz_seeds

# The targets' scratch files: in memory where possible, and gone at the end even after a
# crash (a crashing target cannot clean up after itself).
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$shm/pellmar-fuzz-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

rm -rf "$build/seeds" "$build/logs"
mkdir -p "$build/logs" "$build/findings"
"$build/fuzz/fuzz_seeds" "$build/seeds" "$games" >"$build/logs/seeds.log" 2>&1 ||
  { cat "$build/logs/seeds.log" >&2; echo "fuzz: making the seeds failed" >&2; exit 1; }

# The caller's sanitizer options stay; the ones the run depends on come last and win.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1

# Each target's exit status goes to a file: on a busy machine process numbers come round
# again within a long run, and the shell then loses the status of a job it has not waited for.
run() { # target
  local t=$1 rc=0
  mkdir -p "$build/corpus/$t" "$build/seeds/$t"
  # -close_fd_mask=3: the loaders' warnings stay out of the log; reports still reach it.
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
    "$build/corpus/$t" "$build/seeds/$t" >"$build/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$t.rc"
}

echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at once"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.2; done
  run "$t" &
done
wait

failed=0
printf '%-10s %12s %8s %s\n' target executions seconds result
for t in "${targets[@]}"; do
  rc=$(cat "$build/logs/$t.rc" 2>/dev/null || echo "no status")
  log=$build/logs/$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  if [ "$rc" = 0 ]; then
    printf '%-10s %12s %8s %s\n' "$t" "${execs:-?}" "${secs:-?}" "no finding"
  else
    failed=1
    printf '%-10s %12s %8s %s\n' "$t" "${execs:-?}" "${secs:-?}" "FINDING (exit $rc), see $log"
  fi
done
if [ "$failed" -ne 0 ]; then
  for t in "${targets[@]}"; do
    grep -q -E '^==[0-9]+== ?ERROR|runtime error|^SUMMARY|deadly signal|Test unit written' "$build/logs/$t.log" || continue
    echo "---- $t" >&2
    grep -E -A16 '^==[0-9]+== ?ERROR|runtime error' "$build/logs/$t.log" | head -40 >&2 || true
    grep -E 'Test unit written' "$build/logs/$t.log" >&2 || true
  done
  exit 1
fi
