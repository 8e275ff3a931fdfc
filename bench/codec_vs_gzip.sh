#!/usr/bin/env bash
# qpack beside gzip -9 and gzip -6 on the same generated pseudo-English texts of 64 KB and
# 10 MB, in the same run: best of three wall times for compressing and decompressing file to
# file, throughput, compressed size, and the time ratios (qpack time / gzip time; below 1 is
# faster). Targets: compressing the 10 MB text at least as fast as gzip -9, decompressing at
# least 50 MB/s.
# Usage: bench/codec_vs_gzip.sh [build dir or its bin dir]
set -euo pipefail

build=${1:-build-bench}
if [ -x "$build/qpack" ]; then build="$build/.."; fi  # given the bin dir
qpack=$(realpath "$build/bin/qpack")
make_text=$(realpath "$build/bench/make_text")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# Best of three runs of a command, in seconds.
best_of_3() {
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    local t=$(( end - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

status=0
printf '%-7s %-8s %9s %10s %9s %10s %8s\n' text tool "pack s" "pack MB/s" "unpack s" "unpack MB/s" ratio
for size in 65536 10485760; do
  name=$([ "$size" = 65536 ] && echo 64KB || echo 10MB)
  text="$work/text_$name"
  "$make_text" "$size" "$text"
  mb=$(awk -v b="$size" 'BEGIN { print b / 1048576 }')

  tq=$(best_of_3 "$qpack" c "$text" "$work/q")
  uq=$(best_of_3 "$qpack" d "$work/q" "$work/q.out")
  cmp -s "$text" "$work/q.out" || { echo "qpack round trip differs" >&2; status=1; }
  sq=$(stat -c %s "$work/q")
  declare -A tg ug sg
  for level in 9 6; do
    tg[$level]=$(best_of_3 sh -c "gzip -$level -c '$text' > '$work/g$level.gz'")
    ug[$level]=$(best_of_3 sh -c "gzip -d -c '$work/g$level.gz' > '$work/g.out'")
    sg[$level]=$(stat -c %s "$work/g$level.gz")
  done

  row() {
    awk -v n="$1" -v tool="$2" -v t="$3" -v u="$4" -v s="$5" -v mb="$mb" -v b="$size" \
      'BEGIN { printf "%-7s %-8s %9.4f %10.1f %9.4f %10.1f %8.3f\n", n, tool, t, mb / t, u, mb / u, s / b }'
  }
  row "$name" qpack "$tq" "$uq" "$sq"
  row "$name" "gzip -9" "${tg[9]}" "${ug[9]}" "${sg[9]}"
  row "$name" "gzip -6" "${tg[6]}" "${ug[6]}" "${sg[6]}"
  awk -v n="$name" -v tq="$tq" -v uq="$uq" -v t9="${tg[9]}" -v t6="${tg[6]}" -v u9="${ug[9]}" \
    'BEGIN { printf "%-7s time ratios: pack/gzip-9 %.2f  pack/gzip-6 %.2f  unpack/gzip-9 %.2f\n",
             n, tq / t9, tq / t6, uq / u9 }'
  if [ "$name" = 10MB ]; then
    awk -v tq="$tq" -v t9="${tg[9]}" -v uq="$uq" -v mb="$mb" 'BEGIN {
      pack = tq <= t9 ? "met" : "MISSED"; unpack = mb / uq >= 50 ? "met" : "MISSED"
      printf "targets on 10MB: compress at least as fast as gzip -9: %s; decompress >= 50 MB/s: %s\n", pack, unpack
      exit (pack == "met" && unpack == "met") ? 0 : 1 }' || status=1
  fi
  unset tg ug sg
done
echo "(64KB times are dominated by process start; the in-memory codec_bench measures that size.)"
exit $status
