#!/usr/bin/env bash
# The viewer module for DOS loading and decoding the longest text (65,535 bytes of the machine's
# own documentation) in DOSBox at its default cycles (cycles=auto) and at two fixed speeds,
# timed by the viewer's own start-up routines in LOADTEXT.EXE.
#   bench/dos_load_text.sh [BUILD_DIR]   (default: build/, after `make dos`)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")  # absolute: the runs below start in a scratch folder
for f in "$build/bin/selfshow-dos" "$build/dos/LOADTEXT.EXE"; do
  [ -e "$f" ] || { echo "dos_load_text: $f is missing (make dos)"; exit 1; }
done
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
source "$top/bench/dos/longest_text.sh"
longest_text "$folder/TEXT.TXT" || exit 1
(cd "$folder" && QUIRN_DISPLAY=headless "$build/bin/selfshow-dos" TEXT.TXT TEXT.EXE </dev/null >/dev/null 2>&1) \
  || { echo "dos_load_text: selfshow-dos failed"; exit 1; }
cp "$build/dos/LOADTEXT.EXE" "$folder/"
echo "$(stat -c %s "$folder/TEXT.EXE")-byte self-viewing file, $(($(stat -c %s "$folder/TEXT.EXE") - $(stat -c %s "$build/dos/QUIRNM.EXE"))) bytes of stream"
# The default first; fixed cycles for machines of other speeds (about instructions a millisecond).
for cycles in auto "fixed 10000" "fixed 30000"; do
  "$top/tests/dos/dosbox_run.sh" --cycles "$cycles" "$folder" LOADTEXT TEXT.EXE 8
  rc=$?
  [ $rc -eq 0 ] || exit $rc
  echo "cycles=$cycles: $(tr -d '\r' <"$folder/STDOUT.TXT")"
done
