#!/usr/bin/env bash
# Builds a benchmark corpus from the machine's own documentation, repeated up to SIZE bytes:
#   copyright  the copyright files of the installed packages, concatenated
#   help       the info manuals, unpacked, with their TABs expanded to blanks
# Usage: bench/doc_corpus.sh copyright|help SIZE OUT
set -euo pipefail
kind=$1 size=$2 out=$3
export LC_ALL=C
one=$(mktemp)
trap 'rm -f "$one"' EXIT
case $kind in
  copyright) cat /usr/share/doc/*/copyright > "$one" 2>/dev/null || true ;;
  help) for f in /usr/share/info/*; do
          case $f in *.gz) zcat "$f" ;; */dir) ;; *) cat "$f" ;; esac
        done 2>/dev/null | expand > "$one" || true ;;
  *) echo "doc_corpus.sh: unknown corpus $kind" >&2; exit 2 ;;
esac
once=$(stat -c %s "$one")
if [ "$once" -eq 0 ]; then echo "doc_corpus.sh: no $kind documentation found" >&2; exit 1; fi
# As many whole copies as reach SIZE, cut to it (head stops reading early: no failure).
copies=$(( (size + once - 1) / once ))
for ((n = 0; n < copies; n++)); do cat "$one"; done | head -c "$size" > "$out" || true
[ "$(stat -c %s "$out")" -eq "$size" ]
