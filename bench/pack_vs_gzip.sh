#!/usr/bin/env bash
# `qpack c` beside `gzip -9` on one text, file to file: time ratio (goal at most 1.0).
# Usage: bench/pack_vs_gzip.sh [CORPUS] [--row]
#   CORPUS defaults to 10 MB of the installed packages' copyright files.
set -euo pipefail
source "$(dirname "$0")/ratio_common.sh"
corpus=${1:-}
[ -n "$corpus" ] && [ "$corpus" != --row ] || corpus=$(default_corpus copyright 10485760)
qpack=$(bench_build)/bin/qpack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ours() { "$qpack" c "$corpus" "$work/text.q"; }
peer() { gzip -9 -c "$corpus" > "$work/text.gz"; }
side_by_side ours peer
"$qpack" d "$work/text.q" "$work/back" && cmp -s "$corpus" "$work/back" || { echo "qpack round trip differs" >&2; exit 1; }
maybe_header "${@: -1}"
table_row "qpack c / gzip -9 ($(basename "$corpus"))" "$(stat -c %s "$corpus")" "$best_ours" "$best_peer" \
  "$(peak_kb "$qpack" c "$corpus" "$work/text.q")" 1.0
