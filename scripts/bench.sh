#!/usr/bin/env bash
# `make bench`: one table of the speed ratios against the peer tools, each pair measured side by
# side in this run on corpora built from the machine's own documentation. With --all the other
# benchmarks of bench/ follow (generated texts, in-memory codec throughput).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export QUIRN_BUILD="$top/build-bench"
source "$top/bench/ratio_common.sh"

copyright=$(default_corpus copyright 10485760)
help10=$(default_corpus help 10485760)
help100=$(default_corpus help 104857600)
echo "best of $RUNS alternating runs; load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
table_header
status=0
"$top/bench/pack_vs_gzip.sh" "$copyright" "$help10" --row || status=1
"$top/bench/unpack_vs_gzip.sh" "$copyright" --row || status=1
"$top/bench/unpack_vs_gzip.sh" "$help10" --row || status=1
"$top/bench/tabsqz_vs_unexpand.sh" "$help100" --row || status=1
echo
"$top/bench/pack_memory.sh" || status=1

if [ "${1:-}" = --all ]; then
  for script in codec_vs_gzip.sh tabsqz_vs_coreutils.sh dos_load_text.sh viewer_cpu.sh; do
    echo "== $script"
    "$top/bench/$script" "$QUIRN_BUILD" || status=1
  done
  for b in "$QUIRN_BUILD"/bench/*_bench; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" || status=1
  done
fi
exit $status
