#!/usr/bin/env bash
# TABSQZ beside GNU coreutils on the same generated texts, in the same run:
#   level 1 beside `unexpand -a` and level 0 beside `expand`, on a 100 MB text of short
#   indented lines, and level 1 beside `unexpand -a` on a text of 60,000-character lines.
# Prints the best of three times, the ratios (TABSQZ time / coreutils time; below 1 is faster)
# and the peak memory of each program.
# Usage: bench/tabsqz_vs_coreutils.sh [build dir] [size in MB]
set -euo pipefail

build=${1:-build-bench}
size_mb=${2:-100}
tabsqz=$(realpath "$build/bin/tabsqz")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# One megabyte of text from a fixed linear congruential sequence (the same bytes on every
# awk), repeated: indented lines of words with blank runs, some with TABs and trailing blanks.
awk -v target=1048576 'BEGIN {
  seed = 12345; total = 0
  while (total < target) {
    seed = (seed * 1103515245 + 12345) % 2147483648; r = int(seed / 65536)
    line = sprintf("%*s", (r % 6) * 4, "")
    words = 2 + r % 9
    for (w = 0; w < words; w++) {
      seed = (seed * 1103515245 + 12345) % 2147483648; r = int(seed / 65536)
      word = substr("lorem ipsum dolor sit amet consectetur adipiscing elit sed do", 1 + r % 50, 2 + r % 9)
      gsub(/ /, "", word)
      gap = (r % 7 == 0) ? "\t" : sprintf("%*s", 1 + r % 5, "")
      line = line word gap
    }
    if (r % 3 == 0) line = line "   "
    print line
    total += length(line) + 1
  }
}' > "$work/block.txt"
for ((i = 0; i < size_mb; i++)); do cat "$work/block.txt"; done > "$work/short.txt"

# Long lines: 60,000 characters each, blank runs of 1 to 12 between words.
awk -v lines=$((size_mb * 5)) 'BEGIN {
  seed = 777
  for (l = 0; l < lines; l++) {
    line = ""
    while (length(line) < 60000) {
      seed = (seed * 1103515245 + 12345) % 2147483648; r = int(seed / 65536)
      line = line substr("abcdefghijklmnop", 1, 1 + r % 8) sprintf("%*s", 1 + r % 12, "")
    }
    print substr(line, 1, 60000)
  }
}' > "$work/long.txt"

# measure <label> <command...>: runs the command in the work folder three times; prints the best
# time and the peak memory, and leaves the best time in $secs.
measure() {
  local label=$1 best="" peak=0 s kb
  shift
  for _ in 1 2 3; do
    (cd "$work" && /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" > "$work/stdout.txt")
    read -r s kb < "$work/time.txt"
    if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$s; fi
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  secs=$best
  printf '%-28s %8.2f s  peak %7d KB\n' "$label" "$secs" "$peak"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) b = 0.01; printf "%.2f", a / b }'; }

echo "input: short lines $(stat -c %s "$work/short.txt") bytes, long lines $(stat -c %s "$work/long.txt") bytes"
measure "tabsqz /1 short lines" "$tabsqz" short.txt packed.txt /1; t_pack=$secs
measure "unexpand -a short lines" sh -c 'unexpand -a short.txt > unexpanded.txt'; t_unexpand=$secs
measure "tabsqz /0 short lines" "$tabsqz" short.txt expanded0.txt /0; t_level0=$secs
measure "expand short lines" sh -c 'expand short.txt > expanded.txt'; t_expand=$secs
measure "tabsqz /1 long lines" "$tabsqz" long.txt packedlong.txt /1; t_long=$secs
measure "unexpand -a long lines" sh -c 'unexpand -a long.txt > unexpandedlong.txt'; t_unexpand_long=$secs
# The level 0 output is the expanded input with CR LF line ends.
if ! cmp -s <(sed 's/$/\r/' "$work/expanded.txt") "$work/EXPANDED0.TXT"; then
  echo "tabsqz /0 and expand disagree" >&2
  exit 1
fi

echo "ratio tabsqz/1 : unexpand -a (short lines) = $(ratio "$t_pack" "$t_unexpand")"
echo "ratio tabsqz/0 : expand      (short lines) = $(ratio "$t_level0" "$t_expand")"
echo "ratio tabsqz/1 : unexpand -a (long lines)  = $(ratio "$t_long" "$t_unexpand_long")"
