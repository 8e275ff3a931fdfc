#!/usr/bin/env bash
# A self-viewing file made by selfshow-dos, run in DOSBox (machine=vga) with keys sent by
# xdotool, shows the same screens at rest as the host build's file made by selfshow from the
# same text, run headless on the virtual clock with the same keys: the first screen, then after
# End, Home, PgDn (a glide), Ctrl+PgDn, Right, Alt+W and the speed key 9. Esc ends it with exit
# code 0, nothing on standard output, the keyboard interrupt's vector as before, the BIOS
# keyboard working again, the video state (mode, start address, preset row scan, line compare,
# cursor shape) as before, and the screen cleared to blanks in attribute 07h.
# The keys go as a keyboard sends them (held 40 ms), or with `tap` as xdotool's `key` sends them
# (let go at once: the DOS back end holds them for three frames).
#   viewer_screens_test.sh BIN_DIR DOS_DIR [key|tap]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1 dos=$2 verb=${3:-key}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1

# Lines of the three kinds the screens tell apart: plain, longer than the screen (Right, the
# wrap modes), and with TABs.
awk 'BEGIN {
  for (i = 1; i <= 300; ++i) {
    if (i % 7 == 0) { s = sprintf("Line %3d:", i); for (j = 0; j < 30; ++j) s = s " word" j; print s "\r" }
    else if (i % 11 == 0) printf "\tLine %3d starts with a TAB\tand has one inside\r\n", i
    else printf "Line %3d: the quick brown fox jumps over the lazy dog\r\n", i
  }
}' >TEXT.TXT
QUIRN_DISPLAY=headless "$bin/selfshow" TEXT.TXT HOST.EXE </dev/null >/dev/null 2>&1 || { echo "selfshow failed"; exit 1; }
QUIRN_DISPLAY=headless "$bin/selfshow-dos" TEXT.TXT TEXT.EXE </dev/null >/dev/null 2>&1 || { echo "selfshow-dos failed"; exit 1; }
cp "$dos/SCRSTATE.EXE" .

# name  host script keys                  xdotool keys
steps=(
  "first  -                               -"
  "end    press:End                       End"
  "home   press:Home                      Home"
  "pgdn   press:PgDn                      Next"
  "cpgdn  down:LCtrl,press:PgDn,up:LCtrl  ctrl+Next"
  "right  press:Right                     Right"
  "altw   down:LAlt,press:W,up:LAlt       alt+w"
  "speed  press:9                         9"
)
{
  t=0
  n=0
  for step in "${steps[@]}"; do
    read -r _ host _ <<<"$step"
    if [ "$host" != - ]; then
      IFS=, read -ra events <<<"$host"
      for e in "${events[@]}"; do
        t=$((t + 100))
        echo "$t ${e%%:*} ${e#*:}"
      done
    fi
    t=$((t + 3000))
    n=$((n + 1))
    printf '%d cells HOST%03d.TXT\n' "$t" "$n"
  done
  echo "$((t + 100)) press Esc"
} >host.script
QUIRN_DISPLAY=headless QUIRN_CLOCK=virtual QUIRN_INPUT=host.script ./HOST.EXE >/dev/null 2>&1 \
  || { echo "the host build's run failed"; exit 1; }

# DOSBox runs at the host's pace: the keys wait until the glide is over before each snapshot.
{
  echo "wait STDOUT.TXT"
  echo "sleep 2500"
  n=0
  for step in "${steps[@]}"; do
    read -r _ _ keys <<<"$step"
    if [ "$keys" != - ]; then
      echo "$verb $keys"
      echo "sleep 1500"
    fi
    n=$((n + 1))
    echo "key F12"
    printf 'wait CELLS%03d.TXT\n' "$n"
  done
  echo "key Escape"
  echo "wait KEY.RDY"
  echo "key x"
} >dos.keys
"$here/dosbox_run.sh" --keys dos.keys --before "SCRSTATE BEFORE.TXT BEFOREC.TXT" \
  --after "SCRSTATE AFTER.TXT AFTERC.TXT /KEY" "$folder" TEXT.EXE /CELLS
rc=$?
[ $rc -eq 0 ] || exit $rc

status=0
n=0
for step in "${steps[@]}"; do
  read -r name _ _ <<<"$step"
  n=$((n + 1))
  host=$(printf 'HOST%03d.TXT' $n) dos=$(printf 'CELLS%03d.TXT' $n)
  if ! cmp -s "$host" "$dos"; then
    echo "screen after '$name' differs (host < > DOS):"
    diff "$host" "$dos" | head -20
    status=1
  fi
done
code=$(tr -d ' \r\n' <EXIT.TXT)
[ "$code" = 0 ] || { echo "exit code $code, expected 0"; status=1; }
[ ! -s STDOUT.TXT ] || { echo "standard output: $(cat STDOUT.TXT)"; status=1; }
field() { sed -n "s/^$1 //p" "$2" | tr -d '\r'; }
[ "$(field vector9 AFTER.TXT)" = "$(field vector9 BEFORE.TXT)" ] \
  || { echo "keyboard vector $(field vector9 AFTER.TXT), before $(field vector9 BEFORE.TXT)"; status=1; }
[ "$(field key AFTER.TXT)" = 2D78 ] || { echo "the BIOS read key '$(field key AFTER.TXT)' after the end, not x (2D78)"; status=1; }
for f in mode start preset linecompare cursor; do
  [ "$(field $f AFTER.TXT)" = "$(field $f BEFORE.TXT)" ] \
    || { echo "after the end: $f $(field $f AFTER.TXT), before $(field $f BEFORE.TXT)"; status=1; }
done
blank=$(printf '%80s' '')
attrs=$(printf '07%.0s' $(seq 80))
expected_after=$( (for _ in $(seq 25); do echo "$blank"; done; echo; for _ in $(seq 25); do echo "$attrs"; done) )
[ "$(cat AFTERC.TXT)" = "$expected_after" ] || { echo "the screen after the end is not blank in attribute 07:"; head -3 AFTERC.TXT; status=1; }
exit $status
