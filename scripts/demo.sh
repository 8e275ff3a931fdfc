#!/usr/bin/env bash
# The main job on the bundled samples: runs every program of the suite that has been built.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/bin"
out="$top/build/demo"
rm -rf "$out" && mkdir -p "$out"
cp "$top"/samples/* "$out"/
cd "$out"

ran=0
if [ -x "$bin/tabsqz" ]; then
  echo "== tabsqz: packing SAMPLE.TXT into SAMPLE.PAK at level 3"
  "$bin/tabsqz" SAMPLE.TXT SAMPLE.PAK /3 | tr -d '\r'
  echo "   $(wc -c <SAMPLE.TXT) bytes -> $(wc -c <SAMPLE.PAK) bytes"
  ran=1
fi
if [ -x "$bin/qpack" ]; then
  echo "== qpack: compressing SAMPLE.TXT and back"
  "$bin/qpack" c SAMPLE.TXT SAMPLE.QP
  "$bin/qpack" d SAMPLE.QP SAMPLE.OUT
  cmp SAMPLE.TXT SAMPLE.OUT
  echo "   $(wc -c <SAMPLE.TXT) bytes -> $(wc -c <SAMPLE.QP) bytes compressed, round trip identical"
  ran=1
fi
if [ -x "$bin/quirncfg" ] && [ -x "$top/scripts/make-viewer-stub.sh" ]; then
  echo "== quirncfg: configuring a stand-in viewer executable with QUIRN.CFG"
  cp "$bin/quirncfg" .
  "$top/scripts/make-viewer-stub.sh" QUIRN.EXE
  ./quirncfg | tr -d '\r' | tr '\304' '-'
  ran=1
fi
[ "$ran" = 1 ] || { echo "demo: no program has been built" >&2; exit 1; }
echo "Demo output is in $out"
