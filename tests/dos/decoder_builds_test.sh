#!/usr/bin/env bash
# The decoder as the DOS build compiles it (32-bit, the DOS build's flags: DOS_DIR/
# decoder_instructions) against the host build's (HOST_DECODER) on the streams of
# a few texts: whole, cut short at many places, with single bits flipped, and foreign data. Both
# must give the same result and the same bytes; a run that does not end within 10 s counts as differing.
#   decoder_builds_test.sh BIN_DIR DOS_DIR SOURCE_DIR HOST_DECODER
set -uo pipefail
bin=$1 dos=$2 top=$3 host_decoder=$4
for f in "$bin/qpack" "$host_decoder" "$dos/decoder_instructions"; do
  [ -x "$f" ] || { echo "decoder_builds: $f is missing"; exit 1; }
done
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
source "$top/bench/dos/longest_text.sh"
longest_text "$folder/longest.txt" || exit 1
cp "$top/README.md" "$folder/readme.txt"
printf 'A short text, a short text, a short text.\r\n' >"$folder/short.txt"
# Letters at random, nearly all literals: more than 32,767 symbols, so the counts are halved.
awk 'BEGIN { srand(7); for (i = 0; i < 60000; i++) printf "%c", 97 + int(rand() * 26) }' >"$folder/letters.txt"
status=0
compared=0

# Decodes $1 with both builds; a difference fails the test.
compare() {
  local by_host by_dos
  by_host=$(timeout 10 "$host_decoder" "$1" "$folder/host.out" 2>&1; echo "exit $?")
  by_dos=$(timeout 10 "$dos/decoder_instructions" "$1" "$folder/dos.out" 2>&1; echo "exit $?")
  compared=$((compared + 1))
  if [ "$by_host" != "$by_dos" ] || ! cmp -s "$folder/host.out" "$folder/dos.out"; then
    echo "differs on $2: host '$by_host', DOS build '$by_dos'"
    status=1
  fi
}

# A copy of $1 with bit $3 of byte $2 flipped, as $4.
flip() {
  local byte
  cp "$1" "$4"
  byte=$(od -An -tu1 -j"$2" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\%03o' $((byte ^ (1 << $3))))" | dd of="$4" bs=1 seek="$2" conv=notrunc status=none
}

for text in longest readme short letters; do
  "$bin/qpack" c "$folder/$text.txt" "$folder/$text.q" >/dev/null || { echo "qpack c failed on $text"; exit 1; }
  stream=$folder/$text.q
  size=$(stat -c %s "$stream")
  compare "$stream" "$text, whole"
  # Cuts near the start, at block ends and spread over the stream.
  for cut in 0 1 2 3 $((size - 1)) $((size - 2)) 8191 8192 8193 16384 $(seq 5 $(((size + 39) / 40)) "$size"); do
    [ "$cut" -ge 0 ] && [ "$cut" -lt "$size" ] || continue
    head -c "$cut" "$stream" >"$folder/cut.q"
    compare "$folder/cut.q" "$text cut to $cut bytes"
  done
  for k in $(seq 0 39); do
    at=$(((k * 7919) % size))
    flip "$stream" "$at" $((k % 8)) "$folder/flip.q"
    compare "$folder/flip.q" "$text with bit $((k % 8)) of byte $at flipped"
  done
  gzip -9 -c "$folder/$text.txt" >"$folder/foreign.q"
  compare "$folder/foreign.q" "the gzip data of $text"
  compare "$folder/$text.txt" "$text itself as a stream"
done
echo "$compared streams compared"
exit $status
