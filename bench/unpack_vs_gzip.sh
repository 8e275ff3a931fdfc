#!/usr/bin/env bash
# `qpack d` beside `gzip -d` on the streams of one text, file to file: time ratio (goal at most
# 1.5). Throughputs count the text produced.
# Usage: bench/unpack_vs_gzip.sh [CORPUS] [--row]
#   CORPUS defaults to 10 MB of the installed packages' copyright files.
set -euo pipefail
source "$(dirname "$0")/ratio_common.sh"
corpus=${1:-}
[ -n "$corpus" ] && [ "$corpus" != --row ] || corpus=$(default_corpus copyright 10485760)
qpack=$(bench_build)/bin/qpack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$qpack" c "$corpus" "$work/text.q"
gzip -9 -c "$corpus" > "$work/text.gz"
ours() { "$qpack" d "$work/text.q" "$work/back"; }
peer() { gzip -d -c "$work/text.gz" > "$work/gback"; }
side_by_side ours peer
cmp -s "$corpus" "$work/back" || { echo "qpack round trip differs" >&2; exit 1; }
maybe_header "${@: -1}"
table_row "qpack d / gzip -d ($(basename "$corpus"))" "$(stat -c %s "$corpus")" "$best_ours" "$best_peer" \
  "$(peak_kb "$qpack" d "$work/text.q" "$work/back")" 1.5
