#!/usr/bin/env bash
# Builds the decoder's libFuzzer target with clang, AddressSanitizer and UBSan in build-fuzz/
# and runs it for a bounded time (default 60 seconds) on a corpus seeded with texts and streams.
# Usage: scripts/fuzz-decoder.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build="$top/build-fuzz"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUIRN_FUZZ=ON -DQUIRN_SANITIZE=ON >/dev/null
cmake --build "$build" --target decompress_fuzz >/dev/null

corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
if [ -z "$(ls -A "$corpus")" ]; then
  # Texts (each input is also compressed and decoded again) and a few complete streams.
  printf 'aaaa' >"$corpus/run"
  printf 'abcabcabc' >"$corpus/repeat"
  head -c 6000 "$top/README.md" >"$corpus/readme"
  printf '\x7e\x00\x3f' >"$corpus/empty.qp"
  printf '\xf7\x1f\x3c\xf4\x03\xf8\x01' >"$corpus/abc.qp"
  printf '\xf7\x1f\x3c\x0c\xbc\xe0\x07\xf0\x03' >"$corpus/abcabcabc.qp"
fi
exec "$build/bin/decompress_fuzz" -max_total_time="$seconds" -max_len=20000 "$@" "$corpus"
