#!/usr/bin/env bash
# deb_package_test.sh build|run|lintian BUILD_DIR DEB_DIR VERSION
set -euo pipefail
mode=$1 build=$2 deb_dir=$3 version=$4
deb=$deb_dir/quirn-tools_${version}_amd64.deb

fail() { echo "FAIL: $*" >&2; exit 1; }

case $mode in
build)
  rm -rf "$deb_dir" && mkdir -p "$deb_dir"
  (cd "$build" && cpack -G DEB -B "$deb_dir" >"$deb_dir/cpack.log" 2>&1) || { cat "$deb_dir/cpack.log"; fail "cpack"; }
  [ -f "$deb" ] || fail "no $deb"
  ;;
run)
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  dpkg-deb -x "$deb" "$scratch/root"
  root=$scratch/root
  for f in usr/bin/quirncfg usr/bin/tabsqz usr/bin/switch usr/bin/selfshow usr/bin/quirnm usr/bin/qpack \
           usr/share/man/man1/selfshow.1.gz usr/share/man/man5/quirn.cfg.5.gz usr/share/man/man5/switch.ini.5.gz \
           usr/share/man/man7/quirn.7.gz usr/share/doc/quirn-tools/README.md usr/share/doc/quirn-tools/copyright \
           usr/share/doc/quirn-tools/examples/QUIRN.CFG usr/share/doc/quirn-tools/examples/SWITCH.INI; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
  done
  control=$(dpkg-deb -f "$deb" Depends Recommends)
  echo "$control"
  grep -q '^Depends: .*libc6' <<<"$control" || fail "Depends does not name the C library"
  grep -q '^Recommends: .*libsdl2' <<<"$control" || fail "SDL2 is not recommended"

  out=$("$root/usr/bin/selfshow" --version)
  [ "$out" = "selfshow (Quirn tools) $version" ] || fail "selfshow --version said: $out"
  MANPATH=$root/usr/share/man man -w quirn.cfg >/dev/null || fail "man does not find quirn.cfg(5)"
  zcat "$root/usr/share/man/man1/selfshow.1.gz" | head -1 | grep -q "\"Quirn tools $version\"" ||
    fail "selfshow(1) does not carry the version"

  # A self-viewing file made and shown from the unpacked folder, in a clean folder of its own.
  work=$scratch/work && mkdir "$work" && cd "$work"
  printf 'Packaged text\r\nsecond line\r\n' > notes.txt
  QUIRN_TTY=/nonexistent "$root/usr/bin/selfshow" notes.txt 2>selfshow.log || { cat selfshow.log; fail "selfshow"; }
  printf '500 cells screen.txt\n+100 press Esc\n' > script
  QUIRN_DISPLAY=headless QUIRN_CLOCK=virtual QUIRN_INPUT=script ./NOTES.EXE || fail "NOTES.EXE ended with $?"
  head -1 screen.txt | grep -q '^Packaged text ' || fail "the viewer showed: $(head -1 screen.txt)"
  # quirncfg from the package configures it with the example beside it.
  cp "$root/usr/share/doc/quirn-tools/examples/QUIRN.CFG" "$root/usr/bin/QUIRN.CFG"
  printf '[TxtAttr] $4E\r\n' >> "$root/usr/bin/QUIRN.CFG"
  "$root/usr/bin/quirncfg" NOTES.EXE | tr -d '\r' | grep -q 'NOTES.EXE ... Ok.$' || fail "quirncfg"
  QUIRN_DISPLAY=headless QUIRN_CLOCK=virtual QUIRN_INPUT=script ./NOTES.EXE || fail "NOTES.EXE ended with $?"
  sed -n '/^$/{n;p;q}' screen.txt | grep -q '^4E4E' || fail "the new colours are not shown"
  "$root/usr/bin/qpack" x NOTES.EXE | cmp - notes.txt || fail "qpack x"
  ;;
lintian)
  if ! command -v lintian >/dev/null; then
    echo "lintian is not installed: skipped"
    exit 77
  fi
  report=$(lintian --allow-root "$deb" 2>&1 || true)
  echo "$report"
  if grep -q '^E:' <<<"$report"; then fail "lintian reports errors"; fi
  ;;
esac
