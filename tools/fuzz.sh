#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan), makes their seed inputs
# and runs each one for a bounded time; fails on any crash, leak, hang or sanitizer report.
# The build is the one tools/test.sh makes for the tests, so neither builds the code twice.
#
#   tools/fuzz.sh [SECONDS]        seconds per target (default FUZZ_SECONDS, else 5)
#   FUZZ_SECONDS=600 tools/fuzz.sh ten minutes per target
#   FUZZ_RUNS=1000000 tools/fuzz.sh
#                                  the long run: a million inputs per target, however long
#                                  each takes (with SECONDS too, whichever comes first)
#   FUZZ_TARGETS="wav smf"         only these targets
#   FUZZ_JOBS=N                    targets run at once (default: the number of CPUs)
#   FUZZ_BUILD=DIR                 build folder (default build/test, shared with the tests)
#   FUZZ_REPLAY=N                  no fuzzing: checks that up to N inputs of each target's
#                                  corpus and seeds run the same code after the others in one
#                                  process as each does alone (a target that keeps its engine
#                                  between inputs must reset all that an input can change)
# The corpus grows in DIR/corpus/<target> from run to run; inputs that fail are kept in
# DIR/findings, each run's output in DIR/logs. Replay one with DIR/fuzz/<target>_fuzz FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${FUZZ_RUNS:-}
seconds=${1:-${FUZZ_SECONDS:-}}
[ -n "$seconds" ] || [ -n "$runs" ] || seconds=5
limits=()
[ -z "$seconds" ] || limits+=(-max_total_time="$seconds")
[ -z "$runs" ] || limits+=(-runs="$runs")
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
suffix=_fuzz
[ -z "${FUZZ_REPLAY:-}" ] || suffix=_fuzz_replay
cmake --build "$build" --target "${targets[@]/%/$suffix}" fuzz_seeds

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
  "$build/fuzz/${t}_fuzz" "${limits[@]}" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
    "$build/corpus/$t" "$build/seeds/$t" >"$build/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$t.rc"
}

# Each sampled input run alone and all of them in one process, in a shuffled order: the
# digests of the code each ran must agree. (The replayer runs its first file once more
# before the others, so a target's first-call setup counts in no digest.) Every run has the
# same scratch folder and, where setarch can, the same addresses: the code an input runs
# may depend on both.
norandom=()
setarch -R true 2>/dev/null && norandom=(setarch -R)
replay() { # target
  local t=$1 list=$scratch/$t.list n=0 out=$scratch/$t
  export LC_ALL=C
  # A target not yet fuzzed has no corpus folder, and find's failure would end the check.
  mkdir -p "$out" "$build/corpus/$t"
  find "$build/corpus/$t" "$build/seeds/$t" -type f 2>/dev/null | sort | awk -v n="$FUZZ_REPLAY" '
    { f[NR] = $0 } END { step = NR > n ? NR / n : 1; for (i = 1; i <= NR && c < n; i += step) { print f[int(i)]; c++ } }' >"$list"
  : >"$out/alone"
  [ -s "$list" ] || { echo "0 0" >"$build/logs/$t.replay.count"; return; }
  one() { # digests-file input...
    rm -rf "$out/scratch"
    PELLMAR_FUZZ_SCRATCH=$out/scratch "${norandom[@]}" "$build/fuzz/${t}_fuzz_replay" "$@" >/dev/null 2>&1
  }
  while read -r f; do
    n=$((n + 1))
    if one "$out/one" "$f"; then
      cat "$out/one" >>"$out/alone"
    else
      echo "crashes alone: $f" >>"$build/logs/$t.replay"
    fi
  done <"$list"
  mapfile -t shuffled < <(shuf --random-source=<(yes) "$list")
  one "$out/all" "${shuffled[@]}" || echo "crashes in the sequence" >>"$build/logs/$t.replay"
  sort -k3 "$out/alone" >"$out/alone.sorted"
  sort -k3 "$out/all" >"$out/all.sorted" 2>/dev/null || : >"$out/all.sorted"
  local differ
  differ=$(join -1 3 -2 3 "$out/alone.sorted" "$out/all.sorted" | awk '$2 != $4 { print $1 }')
  echo "$n $(printf '%s\n' "$differ" | grep -c . || true)" >"$build/logs/$t.replay.count"
  [ -z "$differ" ] || printf 'runs differently after other inputs: %s\n' $differ >>"$build/logs/$t.replay"
}

if [ -n "${FUZZ_REPLAY:-}" ]; then
  echo "fuzz: replaying up to $FUZZ_REPLAY inputs of ${#targets[@]} targets, $jobs at once"
  rm -f "$build"/logs/*.replay
  for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.2; done
    replay "$t" &
  done
  wait
  failed=0
  printf '%-24s %8s %8s\n' target inputs differ
  for t in "${targets[@]}"; do
    read -r n d <"$build/logs/$t.replay.count" 2>/dev/null || { n=0; d=0; }
    printf '%-24s %8s %8s\n' "$t" "$n" "$d"
    if [ -s "$build/logs/$t.replay" ]; then
      failed=1
      sed "s|^|  $t: |" "$build/logs/$t.replay" | sed -n 1,10p >&2
    fi
  done
  exit $failed
fi

echo "fuzz: ${#targets[@]} targets, ${seconds:+${seconds}s}${seconds:+${runs:+ or }}${runs:+$runs inputs} each, $jobs at once"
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
