#!/bin/sh
# The viewer's sources compiled as the DOS build compiles them, against the DOS side of the PC
# interface: each must build, and none may call anything but our own routines and the four
# memory routines and strlen that the DOS back end supplies (no C++ library, no compiler
# run-time routine such as 64-bit division, which does not exist in real mode).
# Usage: viewer_sources_for_dos.sh <c++ compiler> <flags...> -- <sources...>
set -u
cxx=$1
shift
flags=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  flags="$flags $1"
  shift
done
shift

if ! printf '#include <cstdint>\n' | "$cxx" -std=c++20 -m16 -ffreestanding -x c++ -fsyntax-only - 2>/dev/null; then
  echo "SKIP: $cxx cannot compile -m16 code here (Debian's g++-multilib is missing)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=0
for source in "$@"; do
  n=$((n + 1))
  printf '%s %s\n' "$source" "$work/$n.o"
done >"$work/list"

# shellcheck disable=SC2086  # the flags are words
if ! xargs -P 4 -L 1 sh -c '"$0" '"$flags"' -c "$1" -o "$2"' "$cxx" <"$work/list"; then
  echo "FAIL: a viewer source does not compile for DOS"
  exit 1
fi

status=0
while read -r source object; do
  foreign=$(nm -u "$object" | awk '{print $2}' |
            grep -v -E '^(_ZN5quirn|memcpy$|memmove$|memset$|memcmp$|strlen$)' || true)
  if [ -n "$foreign" ]; then
    echo "FAIL: $source calls what the DOS build does not have:"
    echo "$foreign" | sed 's/^/  /'
    status=1
  fi
done <"$work/list"
[ $status -eq 0 ] && echo "$n viewer sources compile for DOS"
exit $status
