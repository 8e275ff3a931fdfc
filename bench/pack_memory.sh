#!/usr/bin/env bash
# The peak memory of `qpack c` on texts of 1, 10 and 100 MB, with every thread of the machine
# and with one: it must not grow with the text (goal: the 100 MB peak within 1 MB of the 1 MB
# peak).
# Usage: bench/pack_memory.sh
set -euo pipefail
source "$(dirname "$0")/ratio_common.sh"
qpack=$(bench_build)/bin/qpack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
printf '%-40s %12s %12s %12s %6s %s\n' "qpack c peak KB" "1 MB" "10 MB" "100 MB" goal met
for n in 1 "$(nproc)"; do
  peaks=()
  for size in 1048576 10485760 104857600; do
    peaks+=("$(QUIRN_THREADS=$n peak_kb "$qpack" c "$(default_corpus copyright $size)" "$work/text.q")")
  done
  awk -v n="$n" -v a="${peaks[0]}" -v b="${peaks[1]}" -v c="${peaks[2]}" 'BEGIN {
    ok = (c - a <= 1024 && b - a <= 1024)
    printf "%-40s %12d %12d %12d %6s %s\n", "copyright text, " n " threads", a, b, c, "+1024", (ok ? "yes" : "NO")
    exit ok ? 0 : 1 }' || status=1
done
exit $status
