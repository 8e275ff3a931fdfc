#!/usr/bin/env bash
# The DOS viewer's ways of failing, in DOSBox: the module run as it is (no text: its
# FileInformation is empty) and a self-viewing file whose overlay-information block is damaged
# end with "Error: EXE/Data corrupted!" and exit code 8; on an EGA (no video-state service) it
# is "Error: Need VGA-card to run!" with BEL and exit code 7; with too little memory for a
# 65,535-byte text, and with a stream cut short, the message window says "Error loading/
# decrunching text!" and a key ends it with exit code 0; Ctrl+Alt+Esc, taken in the keyboard
# interrupt routine, ends it at once with "QUIRN: Emergency exit!", exit code 0 and the BIOS
# keyboard working again. (And one way out that is no failure: the left and the right mouse
# button together, seen by the viewer's mouse event routine, end it with exit code 0.)
#   viewer_failures_test.sh BIN_DIR DOS_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1 dos=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
status=0

# A text of exactly 65,535 bytes.
awk 'BEGIN { for (i = 1; i <= 2000; ++i) printf "Line %4d of the largest text a self-viewing file holds.\r\n", i }' \
  | head -c 65535 >BIG.TXT
QUIRN_DISPLAY=headless "$bin/selfshow-dos" BIG.TXT BIG.EXE </dev/null >/dev/null 2>&1 || { echo "selfshow-dos failed"; exit 1; }
cp "$dos/QUIRNM.EXE" "$dos/LOWMEM.EXE" .
# The overlay-information block's magic lies right behind the module's image.
image=$(od -An -tu2 -j2 -N4 QUIRNM.EXE | awk '{ print ($2 * 512) - ($1 ? 512 - $1 : 0) }')
cp BIG.EXE MAGIC.EXE
printf 'X' | dd of=MAGIC.EXE bs=1 seek="$image" conv=notrunc status=none
# The stream cut short: the module and half the compressed text.
size=$(stat -c %s BIG.EXE)
head -c $(( (size + $(stat -c %s QUIRNM.EXE)) / 2 )) BIG.EXE >SHORT.EXE

check() {  # name, expected exit code, expected standard output (printf format)
  local code
  code=$(tr -d ' \r\n' <EXIT.TXT)
  [ "$code" = "$2" ] || { echo "$1: exit code $code, expected $2"; status=1; }
  if [ "$(od -An -c STDOUT.TXT)" != "$(printf "$3" | od -An -c)" ]; then
    echo "$1: standard output differs:"; od -c STDOUT.TXT | head -3; status=1
  fi
}

run() {  # the harness, with its skip passed on
  "$here/dosbox_run.sh" "$@"
  local rc=$?
  [ $rc -eq 77 ] && exit 77
  [ $rc -eq 0 ] || { echo "DOSBox run failed: $*"; status=1; }
  return $rc
}

run "$folder" QUIRNM.EXE && check "the bare module" 8 'Error: EXE/Data corrupted!\r\n'
run "$folder" MAGIC.EXE && check "a damaged overlay-information block" 8 'Error: EXE/Data corrupted!\r\n'
run --machine ega "$folder" BIG.EXE && check "an EGA" 7 'Error: Need VGA-card to run!\a\r\n'

printf 'wait STDOUT.TXT\nsleep 2500\nkey F12\nwait CELLS001.TXT\nkey space\n' >keys
for case in "too little memory|LOWMEM 150 BIG.EXE /CELLS" "a stream cut short|SHORT.EXE /CELLS"; do
  name=${case%%|*}
  rm -f CELLS001.TXT
  if run --keys keys "$folder" "${case#*|}"; then
    check "$name" 0 ''
    grep -q "Error loading/decrunching text!" CELLS001.TXT \
      || { echo "$name: no error message on the screen:"; head -25 CELLS001.TXT; status=1; }
  fi
done
printf 'wait STDOUT.TXT\nsleep 2500\nkey ctrl+alt+Escape\nwait KEY.RDY\nkey x\n' >keys
cp "$dos/SCRSTATE.EXE" .
if run --keys keys --after "SCRSTATE AFTER.TXT AFTERC.TXT /KEY" "$folder" BIG.EXE; then
  check "the emergency exit" 0 'QUIRN: Emergency exit!\r\n'
  grep -q "^key 2D78" AFTER.TXT || { echo "the emergency exit: the BIOS did not read x afterwards"; status=1; }
fi
printf 'wait STDOUT.TXT\nsleep 2500\nbutton 1 down\nbutton 3 down\nsleep 200\nbutton 1 up\nbutton 3 up\n' >keys
run --keys keys --timeout 20 "$folder" BIG.EXE && check "both mouse buttons" 0 ''
exit $status
