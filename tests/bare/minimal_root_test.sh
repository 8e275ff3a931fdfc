#!/bin/sh
# A self-viewing file in a root folder that holds nothing but the file itself, the dynamic
# loader, the C library and its maths library: no SDL2, no fonts, no C++ runtime, no /proc, no
# /dev. It must show its text headless as it does outside, write it to a file byte for byte,
# refuse a window it cannot load, and take a pseudo-terminal.
#
# usage: minimal_root_test.sh BIN_DIR BARE   (BARE 0: a build that links the C++ runtime shared)
set -u
bin=$1
bare=$2

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$bare" = 1 ] || skip "this build links the C++ runtime as a shared library (sanitizers)"
[ "$(id -u)" = 0 ] || skip "chroot needs root"
chroot=$(command -v chroot) || skip "no chroot"
"$chroot" / true >/dev/null 2>&1 || skip "chroot is not permitted here"
[ -x "$bin/selfshow" ] || { echo "FAIL: no $bin/selfshow"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quirn-minroot.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# The text: lines ended by CR LF, a tab, bytes above 127 (CP437 box corners) and a last line
# without an ending.
mkdir "$work/make" "$work/root" "$work/out"
printf 'Shown in a bare root.\r\n\tSecond line.\r\n\311\315\273 corners\r\nno ending' >"$work/make/bare.txt"
(cd "$work/make" && QUIRN_TTY=/dev/null "$bin/selfshow" bare.txt >"$work/out/selfshow.log" 2>&1) ||
  { cat "$work/out/selfshow.log"; echo "FAIL: selfshow could not make BARE.EXE"; exit 1; }
exe=$work/make/BARE.EXE
root=$work/root
cp "$exe" "$root/BARE.EXE"

# The loader the file names, and every library ldd finds for it, copied as regular files to the
# same paths; anything beyond the C library is a fault of the program's linking.
loader=$(readelf -l "$exe" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
[ -n "$loader" ] || { echo "FAIL: BARE.EXE names no program interpreter"; exit 1; }
ldd "$exe" >"$work/out/ldd" 2>&1 || { cat "$work/out/ldd"; echo "FAIL: ldd BARE.EXE"; exit 1; }
grep 'not found' "$work/out/ldd" && fail "BARE.EXE needs libraries this machine lacks"
libraries=$(sed -n 's/.*=> \(\/[^ ]*\) (.*/\1/p' "$work/out/ldd")
for library in $libraries; do
  case ${library##*/} in
    libc.so.6 | libm.so.6 | ld-linux-x86-64.so.2) ;;
    *) fail "BARE.EXE needs $library" ;;
  esac
done
for file in "$loader" $libraries; do
  mkdir -p "$root${file%/*}" && cp -L "$file" "$root$file" || { echo "FAIL: cannot copy $file"; exit 1; }
done
echo "root: $(cd "$root" && find . -type f | sort | tr '\n' ' ')"

# in_root VAR=VALUE... : BARE.EXE run in the root with only these settings in its environment.
in_root() { env -i "$@" "$chroot" "$root" /BARE.EXE; }

# Headless on the virtual clock, outside and inside: the same screen.
printf '1000 cells %s\n1100 press Esc\n' "$work/out/cells.txt" >"$work/out/script"
(cd "$work/out" && env -i QUIRN_DISPLAY=headless QUIRN_CLOCK=virtual QUIRN_INPUT="$work/out/script" \
  QUIRN_TTY=/nonexistent/tty "$exe" </dev/null >"$work/out/stdout" 2>"$work/out/stderr")
code=$?
[ "$code" = 0 ] || fail "headless outside the root: exit $code: $(cat "$work/out/stderr")"
grep -q 'Shown in a bare root\.' "$work/out/cells.txt" 2>/dev/null || fail "headless outside the root: no text in the cells"

printf '1000 cells /cells.txt\n1100 press Esc\n' >"$root/script"
in_root QUIRN_DISPLAY=headless QUIRN_CLOCK=virtual QUIRN_INPUT=/script </dev/null >"$work/out/root.stdout" 2>"$work/out/root.stderr"
code=$?
[ "$code" = 0 ] || fail "headless in the root: exit $code: $(cat "$work/out/root.stderr")"
[ -s "$work/out/root.stderr" ] && fail "headless in the root wrote to standard error: $(cat "$work/out/root.stderr")"
if [ ! -f "$root/cells.txt" ]; then
  fail "headless in the root: no cells file"
elif ! cmp -s "$work/out/cells.txt" "$root/cells.txt"; then
  fail "headless in the root: the cells differ from those outside"
  diff "$work/out/cells.txt" "$root/cells.txt" | head -20
fi

# Standard output to a file, no display named: the text itself, and nothing else.
in_root </dev/null >"$work/out/text" 2>"$work/out/text.stderr"
code=$?
[ "$code" = 0 ] || fail "output to a file: exit $code: $(cat "$work/out/text.stderr")"
cmp -s "$work/make/bare.txt" "$work/out/text" || fail "output to a file: not the text byte for byte"
[ -s "$work/out/text.stderr" ] && fail "output to a file wrote to standard error: $(cat "$work/out/text.stderr")"

# A window asked for where SDL2 is not: stopped before the start (no snapshot taken), the
# library named.
rm -f "$root/cells.txt"
in_root QUIRN_DISPLAY=window QUIRN_CLOCK=virtual QUIRN_INPUT=/script DISPLAY=:0 </dev/null \
  >"$work/out/window.stdout" 2>"$work/out/window.stderr"
code=$?
[ "$code" = 125 ] || fail "window in the root: exit $code, not 125"
grep -q 'libSDL2' "$work/out/window.stderr" || fail "window in the root: no libSDL2 in '$(cat "$work/out/window.stderr")'"
[ -e "$root/cells.txt" ] && fail "window in the root: the program started"

# A pseudo-terminal (script(1) makes it the controlling terminal, which the root's /dev/tty,
# the one device node it gets, stands for): the full-screen terminal display, given back at the
# end. Without script or mknod this part is left out, and says so.
if command -v script >/dev/null && mkdir "$root/dev" && mknod "$root/dev/tty" c 5 0 2>/dev/null; then
  printf '300 press Esc\n' >"$root/script"
  env -i QUIRN_CLOCK=virtual QUIRN_INPUT=/script PATH=/usr/bin:/bin:/usr/sbin:/sbin TERM=xterm \
    script -qec "$chroot $root /BARE.EXE" /dev/null </dev/null >"$work/out/pty" 2>&1
  code=$?
  [ "$code" = 0 ] || fail "pseudo-terminal in the root: exit $code: $(cat -v "$work/out/pty" | head -5)"
  grep -q "$(printf '\033')\[?1049h" "$work/out/pty" || fail "pseudo-terminal in the root: no full-screen display"
  grep -q "$(printf '\033')\[?1049l" "$work/out/pty" || fail "pseudo-terminal in the root: the terminal not given back"
  grep -q 'Shown in a bare root\.' "$work/out/pty" || fail "pseudo-terminal in the root: the text not shown"
else
  echo "note: the pseudo-terminal run was left out (no script(1) or no mknod here)"
fi

[ "$status" = 0 ] && echo "ok: BARE.EXE ran in a root of the C library alone"
exit "$status"
