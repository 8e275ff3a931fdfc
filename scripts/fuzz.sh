#!/usr/bin/env bash
# Builds every libFuzzer target (clang 16, AddressSanitizer, UBSan) in build-fuzz/ and runs them
# side by side for a bounded time each, then prints each target's runs, runs per second and
# outcome. An input that breaks a target is kept in build-fuzz/crashes/<target>/ and the
# script fails.
# Usage: scripts/fuzz.sh [seconds per target] [target...]
#   FUZZ_JOBS: targets at once (default: the cores); FUZZ_RUNS: stop a target after so many runs
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build="$top/build-fuzz"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DQUIRN_FUZZ=ON -DQUIRN_SANITIZE=ON >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$t")"); done
fi

# Longest input each target takes; the parsers see nothing longer from a real file either.
max_len() {
  case "$1" in
    config_text_fuzz) echo 4096 ;;
    compress_fuzz) echo 4500 ;;  # past the 4,162-byte ring's wrap
    line_reader_fuzz) echo 8002 ;;
    switch_menu_fuzz) echo 6000 ;;
    redirections_fuzz) echo 255 ;;  # a command tail
    *) echo 20000 ;;
  esac
}

jobs=${FUZZ_JOBS:-$(nproc)}
symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
[ -z "$symbolizer" ] || export ASAN_SYMBOLIZER_PATH="$symbolizer"
logs="$build/logs"
mkdir -p "$logs"
running=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  seeds="$top/tests/fuzz/seeds/$t"
  mkdir -p "$corpus" "$crashes"
  [ -d "$seeds" ] || seeds=""
  (
    cd "$build"
    rc=0
    "$build/fuzz/$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -print_final_stats=1 ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} \
      -artifact_prefix="$crashes/" -timeout=10 -rss_limit_mb=2048 "$corpus" $seeds >"$logs/$t.log" 2>&1 || rc=$?
    echo "$rc" >"$logs/$t.rc"
  ) &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait || true

status=0
printf '%-26s %12s %10s %8s  %s\n' target runs runs/s seconds outcome
for t in "${targets[@]}"; do
  log="$logs/$t.log"
  rc=$(cat "$logs/$t.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^stat::.*//;s/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log" | tail -1)
  runs=${runs:-0}
  took=${took:-$seconds}
  [ "$took" -gt 0 ] || took=1
  if [ "$rc" = 0 ]; then
    outcome=ok
  else
    outcome="FAILED (exit $rc): input in $build/crashes/$t/, log $log"
    status=1
  fi
  printf '%-26s %12s %10s %8s  %s\n' "$t" "$runs" "$((runs / took))" "$took" "$outcome"
done
exit $status
