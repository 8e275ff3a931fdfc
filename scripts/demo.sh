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
if [ -x "$bin/selfshow" ] && [ -x "$bin/qpack" ]; then
  echo "== selfshow: turning SAMPLE.TXT into the self-viewing program SAMPLE.EXE"
  # Without a terminal SELFSHOW's console text comes on standard error.
  "$bin/selfshow" SAMPLE.TXT 2>&1 | tr -d '\r'
  echo "   $(wc -c <SAMPLE.TXT) bytes of text -> SAMPLE.EXE, $(wc -c <SAMPLE.EXE) bytes (the viewer and the compressed text)"
  # The viewer takes the display the machine has: a window, else the terminal, else none.
  if [ -t 0 ] && [ -t 1 ] && { : </dev/tty; } 2>/dev/null; then
    echo "== SAMPLE.EXE: the viewer. Arrow keys, PgUp/PgDn and the mouse scroll; Esc ends it."
    sleep 2
    ./SAMPLE.EXE
  elif [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "== SAMPLE.EXE: the viewer in a window for a few seconds (no terminal to answer it)"
    printf '1000 down Down\n3000 up Down\n5000 press Esc\n' >VIEW.KEYS
    # Named, since with its output a pipe or a file the viewer would write the text there instead.
    QUIRN_DISPLAY=window QUIRN_INPUT=VIEW.KEYS ./SAMPLE.EXE || echo "   (no window could be opened)"
  else
    echo "== SAMPLE.EXE: the viewer without a display; its first screen:"
    printf '500 cells SCREEN.TXT\n1000 press Esc\n' >VIEW.KEYS
    QUIRN_DISPLAY=headless QUIRN_CLOCK=virtual QUIRN_INPUT=VIEW.KEYS ./SAMPLE.EXE
    head -n 25 SCREEN.TXT | sed 's/^/   |/'
  fi
  echo "== SAMPLE.EXE > SAMPLE.SHOWN: with its output a file or a pipe, the viewer writes the text there"
  ./SAMPLE.EXE >SAMPLE.SHOWN
  cmp SAMPLE.TXT SAMPLE.SHOWN
  echo "   SAMPLE.SHOWN is SAMPLE.TXT byte for byte"
  echo "== qpack: taking the text back out of SAMPLE.EXE"
  "$bin/qpack" x SAMPLE.EXE SAMPLE.BACK
  cmp SAMPLE.TXT SAMPLE.BACK
  echo "   SAMPLE.BACK is SAMPLE.TXT byte for byte"
  ran=1
fi
[ "$ran" = 1 ] || { echo "demo: no program has been built" >&2; exit 1; }
echo "Demo output is in $out"
