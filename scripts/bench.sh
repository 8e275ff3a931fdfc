#!/usr/bin/env bash
# Runs the benchmarks of bench/ and the comparisons with peer tools, each in one run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
status=0
for script in "$top"/bench/*.sh; do
  [ -x "$script" ] || continue
  echo "== $(basename "$script")"
  "$script" "$build" || status=1
done
for b in "$top"/build-bench/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
