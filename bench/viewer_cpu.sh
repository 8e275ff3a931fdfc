#!/usr/bin/env bash
# The viewer's share of a core in a window on a virtual X server and in a pseudo-terminal, at
# rest and while Down is held, read from the process's CPU time (user + system, all threads).
# Beside it: the X server's share, and the bytes the viewer wrote to the terminal per second.
# Goals: at rest at most 1 % of a core in both; holding Down at most 5 % in the window and 3 %
# in the terminal.
# Usage: bench/viewer_cpu.sh [BUILD] [SECONDS]   (BUILD defaults to build-bench, SECONDS to 5)
set -euo pipefail
source "$(dirname "$0")/ratio_common.sh"
build=${1:-$(bench_build)}
seconds=${2:-5}
selfshow=$(realpath "$build/bin/selfshow")
text=/usr/share/common-licenses/GPL-3
for tool in Xvfb xdotool script; do
  command -v "$tool" > /dev/null || { echo "viewer_cpu: $tool is not installed" >&2; exit 1; }
done
[ -r "$text" ] || { echo "viewer_cpu: $text is missing" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$text" "$work/GPL-3"
(cd "$work" && QUIRN_DISPLAY=headless "$selfshow" GPL-3 > /dev/null 2>&1 < /dev/null)
exe=$work/GPL-3.EXE
[ -x "$exe" ] || { echo "viewer_cpu: selfshow made no $exe" >&2; exit 1; }

ticks_per_second=$(getconf CLK_TCK)
# cpu_ticks PID: user + system time of the process so far.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# share TICKS: per cent of a core over the measured seconds.
share() { awk -v t="$1" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * t / hz / s }'; }

# row <what> <viewer ticks> <other column> <goal %>
rows_failed=0
row() {
  local pct met
  pct=$(share "$2")
  met=$(awk -v p="$pct" -v g="$4" 'BEGIN { print (p <= g ? "yes" : "NO") }')
  [ "$met" = yes ] || rows_failed=1
  printf '%-34s %10s %16s %6s %s\n' "$1" "$pct" "$3" "<=$4" "$met"
}

echo "GPL-3.EXE ($(stat -c %s "$text") bytes of text), ${seconds} s each; load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-34s %10s %16s %6s %s\n' work "viewer %" "beside it" goal met

# The window: a virtual X server of our own, the pointer parked outside the window.
mkfifo "$work/display"
Xvfb -displayfd 7 -nolisten tcp -noreset -screen 0 1024x768x24 7> "$work/display" 2> /dev/null &
xvfb=$!
pids+=("$xvfb")
read -r number < "$work/display"
export DISPLAY=:$number
xdotool mousemove 0 0
SDL_AUDIODRIVER=dummy QUIRN_DISPLAY=window "$exe" < /dev/null > /dev/null 2>&1 &
viewer=$!
pids+=("$viewer")
window=$(xdotool search --sync --pid "$viewer" | head -1)
xdotool windowfocus --sync "$window"
sleep 1
measure() {  # measure <seconds>: sets viewer_ticks and xvfb_ticks over that time
  local v0 x0
  v0=$(cpu_ticks "$viewer") x0=$(cpu_ticks "$xvfb")
  sleep "$1"
  viewer_ticks=$(($(cpu_ticks "$viewer") - v0)) xvfb_ticks=$(($(cpu_ticks "$xvfb") - x0))
}
measure "$seconds"
row "window, at rest" "$viewer_ticks" "Xvfb $(share "$xvfb_ticks") %" 1
xdotool keydown Down
measure "$seconds"
xdotool keyup Down
row "window, holding Down" "$viewer_ticks" "Xvfb $(share "$xvfb_ticks") %" 5
kill "$viewer" 2> /dev/null || true
wait "$viewer" 2> /dev/null || true
unset DISPLAY

# The terminal: an 80x25 pseudo-terminal made by script(1), whose output is counted.
mkfifo "$work/keys"
script -q -e -c "stty rows 25 cols 80; exec env -u DISPLAY QUIRN_DISPLAY=terminal '$exe'" /dev/null \
  < "$work/keys" > "$work/screen" 2> /dev/null &
script_pid=$!
pids+=("$script_pid")
exec 6> "$work/keys"
viewer=""
for _ in $(seq 100); do
  viewer=$(pgrep -P "$script_pid" -f -x "$exe" || true)
  [ -n "$viewer" ] && break
  sleep 0.05
done
[ -n "$viewer" ] || { echo "viewer_cpu: the viewer did not start in the pseudo-terminal" >&2; exit 1; }
pids+=("$viewer")
sleep 1
bytes() { stat -c %s "$work/screen"; }
b0=$(bytes)
measure "$seconds"
row "terminal, at rest" "$viewer_ticks" "$((($(bytes) - b0) / seconds)) bytes/s" 1
# A held key as a terminal repeats it: its sequence 30 times a second.
(end=$((SECONDS + seconds + 1)); while [ $SECONDS -lt $end ]; do printf '\033[B' >&6; sleep 0.033; done) &
repeat=$!
sleep 0.5
b0=$(bytes)
measure "$seconds"
row "terminal, holding Down" "$viewer_ticks" "$((($(bytes) - b0) / seconds)) bytes/s" 3
wait "$repeat" 2> /dev/null || true
printf '\033' >&6
exit $rows_failed
