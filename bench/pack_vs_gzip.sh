#!/usr/bin/env bash
# `qpack c` beside `gzip -9` on a text, file to file, at several thread counts of its match
# search (QUIRN_THREADS): the rows at 1, 2, 4, 8 and all threads are the scaling table. With
# every thread of the machine it is also timed beside `pigz -9`, which splits its input into
# blocks where our format cannot, and pigz beside gzip. Goals: at most 0.5 of gzip's time with
# every thread, at most 1.5 on one thread.
# Usage: bench/pack_vs_gzip.sh [CORPUS...] [--row]
#   without a CORPUS: 10 MB of the installed packages' copyright files and 10 MB of help text;
#   PACK_THREADS lists the thread counts (default: 1 2 4 8 and the machine's count).
# The load average of the machine goes before each text's rows: 8 engineers share it.
set -euo pipefail
source "$(dirname "$0")/ratio_common.sh"
corpora=()
row=""
for arg in "$@"; do
  if [ "$arg" = --row ]; then row=--row; else corpora+=("$arg"); fi
done
if [ ${#corpora[@]} -eq 0 ]; then
  corpora=("$(default_corpus copyright 10485760)" "$(default_corpus help 10485760)")
fi
qpack=$(bench_build)/bin/qpack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
counts=${PACK_THREADS:-"1 2 4 8 $cores"}

maybe_header "$row"
status=0
for corpus in "${corpora[@]}"; do
  name=$(basename "$corpus")
  size=$(stat -c %s "$corpus")
  echo "# $name: load average $(cut -d' ' -f1-3 /proc/loadavg) on $cores cores"
  gzip_run() { gzip -9 -c "$corpus" > "$work/text.gz"; }
  pigz_run() { pigz -9 -c "$corpus" > "$work/text.pgz"; }
  seen=""
  for n in $counts; do
    case " $seen " in *" $n "*) continue ;; esac
    seen="$seen $n"
    ours() { QUIRN_THREADS=$n "$qpack" c "$corpus" "$work/text.q"; }
    side_by_side ours gzip_run
    "$qpack" d "$work/text.q" "$work/back" && cmp -s "$corpus" "$work/back" || {
      echo "qpack round trip differs" >&2
      exit 1
    }
    goal=-
    if [ "$n" = 1 ]; then goal=1.5; elif [ "$n" = "$cores" ]; then goal=0.5; fi
    table_row "qpack c, $n threads / gzip -9 ($name)" "$size" "$best_ours" "$best_peer" \
      "$(QUIRN_THREADS=$n peak_kb "$qpack" c "$corpus" "$work/text.q")" "$goal" || status=1
  done
  ours() { QUIRN_THREADS=$cores "$qpack" c "$corpus" "$work/text.q"; }
  side_by_side ours pigz_run
  table_row "qpack c, $cores threads / pigz -9 ($name)" "$size" "$best_ours" "$best_peer" \
    "$(QUIRN_THREADS=$cores peak_kb "$qpack" c "$corpus" "$work/text.q")" -
  side_by_side pigz_run gzip_run
  table_row "pigz -9, $cores threads / gzip -9 ($name)" "$size" "$best_ours" "$best_peer" \
    "$(peak_kb pigz -9 -c "$corpus")" -
done
exit $status
