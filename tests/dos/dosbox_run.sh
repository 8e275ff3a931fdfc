#!/usr/bin/env bash
# Runs a DOS program in DOSBox, in a scratch folder mounted as drive C:, and hands back what it
# did: its standard output (STDOUT.TXT) and its exit code (EXIT.TXT) in that folder.
#
#   dosbox_run.sh [--machine vga|ega|...] [--keys SCRIPT] [--timeout SECONDS] [--captures DIR]
#                 [--before COMMAND] [--after COMMAND] [--cycles CYCLES] FOLDER COMMAND...
#
# --cycles sets DOSBox's cycles (default auto: 3000 instructions a millisecond in real mode).
# --before and --after name DOS commands run before and after the program (their output is not
# kept, their exit codes are not the one handed back).
#
# With --keys, DOSBox runs in a virtual X server (Xvfb) and the script's lines are carried out
# in turn while the program runs (the key names are xdotool's):
#   key NAME...     press each key, hold it 40 ms as the host build's input script's `press`
#                   does (a program that looks at its keys once a frame sees it), and let it
#                   go; 0.1 s between keys (ctrl+Next, alt+w, End, F12)
#   tap NAME...     xdotool's own `key`: each key pressed and let go at once, 0.1 s apart
#   move DX DY      the pointer moved by DX, DY screen pixels (DOSBox's mouse follows it)
#   button N up|down  mouse button N (1 left, 3 right) pressed or let go
#   sleep MS        wait
#   wait FILE [S]   wait until FILE appears in the folder (at most S seconds, default 20) and is
#                   no longer growing
# Without --keys no display is needed (SDL's dummy video driver). --captures names the folder of
# DOSBox's own captures (the key ctrl+F5 takes a screenshot there).
#
# Exit codes: 0 when DOSBox ran the program to its end, 77 when DOSBox (or, with --keys, Xvfb
# or xdotool) is missing or cannot start, 1 on a timeout or a wait that was not met.
set -uo pipefail

machine=vga
keys=
timeout=60
captures=
before=
after=
cycles=auto
while [ $# -gt 0 ]; do
  case "$1" in
    --machine) machine=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --captures) captures=$(cd "$2" && pwd) || exit 2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    --after) after=$2; shift 2 ;;
    --cycles) cycles=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  echo "usage: dosbox_run.sh [--machine M] [--keys SCRIPT] [--timeout S] FOLDER COMMAND..." >&2
  exit 2
fi
folder=$(cd "$1" && pwd) || exit 2
shift
command_line="$*"

skip() {
  echo "SKIPPED: $*"
  exit 77
}

command -v dosbox >/dev/null || skip "dosbox is not installed (scripts/setup.sh installs it)"
if [ -n "$keys" ]; then
  command -v Xvfb >/dev/null || skip "Xvfb is not installed"
  command -v xdotool >/dev/null || skip "xdotool is not installed"
fi

work=$(mktemp -d)
cleanup() {
  [ -n "${dosbox_pid:-}" ] && kill "$dosbox_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The batch file keeps the exit code: IF ERRORLEVEL n holds for every n up to the code, so the
# last line that holds names it.
{
  printf '@echo off\r\n'
  [ -n "$before" ] && printf '%s\r\n' "$before"
  printf '%s > STDOUT.TXT\r\n' "$command_line"
  for n in $(seq 0 255); do printf 'if errorlevel %d set QEXIT=%d\r\n' "$n" "$n"; done
  [ -n "$after" ] && printf '%s\r\n' "$after"
  printf 'echo %%QEXIT%% > EXIT.TXT\r\n'
} >"$folder/RUN.BAT"
rm -f "$folder/EXIT.TXT" "$folder/STDOUT.TXT"

cat >"$work/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
autolock=false
[dosbox]
machine=$machine
memsize=16
captures=${captures:-$work}
[render]
frameskip=0
[cpu]
core=auto
cputype=auto
cycles=$cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[dos]
xms=true
ems=true
umb=true
[autoexec]
mount c "$folder"
c:
call RUN.BAT
exit
CONF

export SDL_AUDIODRIVER=dummy
if [ -n "$keys" ]; then
  exec 3>"$work/display"
  # -noreset: the server would reset when its first client (the check below) leaves.
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$work/display" ] || skip "Xvfb cannot start: $(head -c 300 "$work/xvfb.log")"
  export DISPLAY=":$(tr -d '\n' <"$work/display")"
  xdotool getmouselocation >/dev/null 2>&1 || skip "the virtual X server $DISPLAY does not answer"
else
  export SDL_VIDEODRIVER=dummy
fi

dosbox -conf "$work/dosbox.conf" -noconsole -exit >"$work/dosbox.log" 2>&1 &
dosbox_pid=$!
deadline=$((SECONDS + timeout))

fail() {
  echo "dosbox_run: $*" >&2
  exit 1
}

if [ -n "$keys" ]; then
  window=
  for _ in $(seq 200); do
    window=$(xdotool search --pid "$dosbox_pid" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$dosbox_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$window" ] || skip "DOSBox opened no window: $(tail -c 300 "$work/dosbox.log")"
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --window "$window" 4 4 2>/dev/null
  while read -r verb args; do
    case "$verb" in
      ''|'#'*) ;;
      key)
        for k in $args; do
          xdotool keydown "$k" 2>/dev/null
          sleep 0.04
          xdotool keyup "$k" 2>/dev/null
          sleep 0.1
        done ;;
      tap)
        for k in $args; do
          xdotool key "$k" 2>/dev/null
          sleep 0.1
        done ;;
      move)
        set -- $args
        xdotool mousemove_relative -- "$1" "$2" 2>/dev/null ;;
      button)
        set -- $args
        xdotool "mouse$2" "$1" 2>/dev/null ;;
      sleep) sleep "$(awk -v ms="$args" 'BEGIN { print ms / 1000 }')" ;;
      wait)
        set -- $args
        file=$1 limit=$((SECONDS + ${2:-20}))
        until [ -f "$folder/$file" ]; do
          [ $SECONDS -lt $limit ] || fail "$file did not appear"
          kill -0 "$dosbox_pid" 2>/dev/null || fail "DOSBox ended before $file appeared"
          sleep 0.05
        done
        size=-1
        while [ "$(stat -c %s "$folder/$file")" != "$size" ]; do
          size=$(stat -c %s "$folder/$file")
          sleep 0.1
        done ;;
      *) fail "unknown line in $keys: $verb $args" ;;
    esac
  done <"$keys"
fi

while kill -0 "$dosbox_pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "DOSBox still running after ${timeout} s"
  sleep 0.05
done
wait "$dosbox_pid" 2>/dev/null
dosbox_pid=
[ -f "$folder/EXIT.TXT" ] || fail "the program did not come back to the batch file: $(tail -c 300 "$work/dosbox.log")"
exit 0
