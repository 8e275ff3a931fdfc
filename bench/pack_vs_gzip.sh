#!/usr/bin/env bash
# `qpack c` beside `gzip -9` on one text, file to file, at several thread counts of its match
# search (QUIRN_THREADS), with `pigz -9` beside `gzip -9` for comparison. Goals: at most 0.5 of
# gzip's time with every thread of the machine, at most 1.5 on one thread.
# Usage: bench/pack_vs_gzip.sh [CORPUS] [--row]
#   CORPUS defaults to 10 MB of the installed packages' copyright files;
#   PACK_THREADS lists the thread counts (default: 1 2 4 8 and the machine's count).
set -euo pipefail
source "$(dirname "$0")/ratio_common.sh"
corpus=${1:-}
[ -n "$corpus" ] && [ "$corpus" != --row ] || corpus=$(default_corpus copyright 10485760)
qpack=$(bench_build)/bin/qpack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
counts=${PACK_THREADS:-"1 2 4 8 $cores"}
name=$(basename "$corpus")
size=$(stat -c %s "$corpus")

peer() { gzip -9 -c "$corpus" > "$work/text.gz"; }
maybe_header "${@: -1}"
status=0
seen=""
for n in $counts; do
  case " $seen " in *" $n "*) continue ;; esac
  seen="$seen $n"
  ours() { QUIRN_THREADS=$n "$qpack" c "$corpus" "$work/text.q"; }
  side_by_side ours peer
  "$qpack" d "$work/text.q" "$work/back" && cmp -s "$corpus" "$work/back" || { echo "qpack round trip differs" >&2; exit 1; }
  goal=-
  if [ "$n" = 1 ]; then goal=1.5; elif [ "$n" = "$cores" ]; then goal=0.5; fi
  table_row "qpack c, $n threads / gzip -9 ($name)" "$size" "$best_ours" "$best_peer" \
    "$(QUIRN_THREADS=$n peak_kb "$qpack" c "$corpus" "$work/text.q")" "$goal" || status=1
done
pigz_run() { pigz -9 -c "$corpus" > "$work/text.pgz"; }
side_by_side pigz_run peer
table_row "pigz -9, $cores threads / gzip -9 ($name)" "$size" "$best_ours" "$best_peer" \
  "$(peak_kb pigz -9 -c "$corpus")" -
exit $status
