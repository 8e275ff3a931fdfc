#!/usr/bin/env bash
# The toolchain probe in DOSBox: its keyboard interrupt routine sees the scan codes of the keys
# sent (a: 1E 9E, b: 30 B0, Esc: 01 81), far memory in a 64 KB heap block reads back, the BIOS
# tick count moves, and it ends with exit code 0.
#   probe_test.sh PROBE.EXE
set -uo pipefail
here=$(dirname "$0")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$1" "$folder/PROBE.EXE"
cat >"$folder/keys" <<'KEYS'
wait STDOUT.TXT
sleep 300
key a b Escape
KEYS
"$here/dosbox_run.sh" --keys "$folder/keys" "$folder" PROBE.EXE
rc=$?
[ $rc -eq 0 ] || exit $rc
expected=$'far ok\r\nt 1E 9E 30 B0 01 81 \r'
actual=$(cat "$folder/PROBE.OUT" 2>/dev/null)
code=$(tr -d ' \r\n' <"$folder/EXIT.TXT")
status=0
if [ "$actual" != "$expected" ]; then
  echo "PROBE.OUT differs:"; printf '%s\n' "$actual" | od -c | head; status=1
fi
if [ "$code" != 0 ]; then echo "exit code $code, expected 0"; status=1; fi
if [ "$(tr -d '\r' <"$folder/STDOUT.TXT")" != "probe: started" ]; then echo "standard output: $(cat "$folder/STDOUT.TXT")"; status=1; fi
exit $status
