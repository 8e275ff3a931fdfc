# Sourced by the DOS benchmarks: longest_text FILE writes the text they load, the longest a
# self-viewing file holds (65,535 bytes of the machine's own documentation); fails without it.
longest_text() {
  cat /usr/share/common-licenses/* /usr/share/doc/*/copyright 2>/dev/null | head -c 65535 >"$1"
  [ "$(stat -c %s "$1")" -eq 65535 ] || { echo "$(basename "$0"): not enough documentation for the text"; return 1; }
}
