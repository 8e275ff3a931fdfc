#!/usr/bin/env bash
# TABSQZ level 1 beside `unexpand -a` on one text: time ratio (goal at most 0.2, about 1 GB/s).
# Usage: bench/tabsqz_vs_unexpand.sh [CORPUS] [--row]
#   CORPUS defaults to 100 MB of the info manuals with their TABs expanded.
set -euo pipefail
source "$(dirname "$0")/ratio_common.sh"
corpus=${1:-}
[ -n "$corpus" ] && [ "$corpus" != --row ] || corpus=$(default_corpus help 104857600)
tabsqz=$(bench_build)/bin/tabsqz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# TABSQZ takes DOS names: the corpus is linked into the work folder under a short one.
ln -s "$(realpath "$corpus")" "$work/in.txt"

ours() { (cd "$work" && "$tabsqz" in.txt out.txt /1 > /dev/null); }
peer() { unexpand -a "$corpus" > "$work/unexpanded.txt"; }
side_by_side ours peer
maybe_header "${@: -1}"
table_row "tabsqz /1 / unexpand -a ($(basename "$corpus"))" "$(stat -c %s "$corpus")" "$best_ours" \
  "$best_peer" "$(cd "$work" && peak_kb "$tabsqz" in.txt out.txt /1)" 0.2
