#!/usr/bin/env bash
# Writes a stand-in for the full viewer's executable, for the demo: an MZ header whose page
# counts end the image at 512 bytes, the overlay-information block "QOVR" right behind it, a
# 385-byte configuration block that begins with "*QCF6", and the table area behind that.
set -euo pipefail
out=$1
{
  printf 'MZ\000\000\001\000'             # last page full, one page: the image ends at 512
  head -c 506 /dev/zero
  printf 'QOVR\000\000\000\000\000\000'   # magic and the two values carried unchanged
  printf '\221\003\000\000\000\000'       # TableStart = 913 (512 + 16 + 385), TableSize = 0
  printf '*QCF6'
  head -c 380 /dev/zero
} >"$out"
