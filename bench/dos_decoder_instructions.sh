#!/usr/bin/env bash
# The instructions the viewer's decoder executes for the text of bench/dos_load_text.sh, counted
# by callgrind on build/dos/decoder_instructions: the same sources with the DOS build's flags,
# compiled for 32-bit Linux. DOSBox's core charges about one cycle per instruction and one per
# repetition of a string instruction, so the total divided by 3,000 is about the milliseconds at
# cycles=auto. Prints the total and the share of each function; --lines adds every source line
# above 0.5 %.
#   bench/dos_decoder_instructions.sh [BUILD_DIR] [--lines]   (default: build/, after `make dos`)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
lines=0
for a in "$@"; do
  if [ "$a" = --lines ]; then lines=1; else build=$a; fi
done
for f in "$build/bin/qpack" "$build/dos/decoder_instructions"; do
  [ -e "$f" ] || { echo "dos_decoder_instructions: $f is missing (make dos)"; exit 1; }
done
command -v valgrind >/dev/null || { echo "dos_decoder_instructions: valgrind is missing (scripts/setup.sh)"; exit 1; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
source "$top/bench/dos/longest_text.sh"
longest_text "$folder/TEXT.TXT" || exit 1
"$build/bin/qpack" c "$folder/TEXT.TXT" "$folder/TEXT.Q" || exit 1
valgrind --tool=callgrind --callgrind-out-file="$folder/counts" \
  "$build/dos/decoder_instructions" "$folder/TEXT.Q" "$folder/BACK.TXT" >/dev/null 2>&1 \
  || { echo "dos_decoder_instructions: the decoder failed"; exit 1; }
cmp -s "$folder/TEXT.TXT" "$folder/BACK.TXT" || { echo "dos_decoder_instructions: the decoded text differs"; exit 1; }
echo "$(stat -c %s "$folder/TEXT.Q")-byte stream of the 65,535-byte text:"
callgrind_annotate --inclusive=yes "$folder/counts" 2>/dev/null \
  | awk '/DecompressText\(/ && !done { gsub(",", "", $1); printf "%d instructions in DecompressText, about %d ms at 3,000 a millisecond\n", $1, $1 / 3000; done = 1 }'
echo "by function (self):"
callgrind_annotate --auto=no "$folder/counts" 2>/dev/null | grep -E '^ *[0-9,]+ +\(' | grep -v -E 'PROGRAM TOTALS|ld-linux|libc\.so|decode_instructions\.cpp' \
  | sed -E 's/\(anonymous namespace\):://g; s/^( *[0-9,]+ +\( *[0-9.]+%\) +)[^:]*\/([^/:]+):([^(]*)\(.*$/\1\3 (\2)/'
if [ "$lines" -eq 1 ]; then
  echo "by source line:"
  callgrind_annotate --auto=yes "$folder/counts" 2>/dev/null | awk '/Auto-annotated source/ { on = 1 } on' \
    | grep -v '=>' | awk 'match($0, /^ *[0-9,]+ \( *[0-9.]+%\)/) { p = $0; sub(/^[^(]*\( */, "", p); if (p + 0 >= 0.5) print }'
fi
