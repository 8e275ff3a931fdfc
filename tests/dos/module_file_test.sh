#!/usr/bin/env bash
# The DOS viewer module's file and the self-viewing files selfshow-dos makes, checked on the
# host: QUIRNM.EXE is an MZ executable of at most 64 KB followed by the "QOVS" block, an empty
# FileInformation and the same "QCF1" block the host module carries; a file made from a text is
# the module byte for byte but for its FileInformation, which points behind the module and
# holds the text's size; qpack x gives the text back; QUIRNCFG configures it as it configures
# the host build's self-viewing file: the same report, the same new configuration block, and
# nothing else of either file changed.
#   module_file_test.sh BIN_DIR DOS_DIR
set -uo pipefail
bin=$1 dos=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
status=0
fail() { echo "$*"; status=1; }
u16() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
hex() { od -An -tx1 -j"$2" -N"$3" "$1" | tr -d ' \n'; }
image_end() { local last pages; last=$(u16 "$1" 2); pages=$(u16 "$1" 4); echo $((pages * 512 - (last ? 512 - last : 0))); }

module=$dos/QUIRNM.EXE
size=$(stat -c %s "$module")
echo "QUIRNM.EXE: $size bytes"
[ "$size" -le 65536 ] || fail "QUIRNM.EXE is $size bytes, more than 64 KB"
[ "$(head -c 2 "$module")" = MZ ] || fail "QUIRNM.EXE does not start with MZ"
image=$(image_end "$module")
[ "$(hex "$module" "$image" 10)" = "514f5653ffffffff0000" ] || fail "no QOVS block with FF FF FF FF 00 00 at the image end $image"
table_start=$(u32 "$module" $((image + 10)))
table_size=$(u16 "$module" $((image + 14)))
[ "$table_start" -eq $((image + 22)) ] || fail "TableStart $table_start, expected $((image + 22))"
[ "$table_size" -eq 116 ] || fail "TableSize $table_size, expected 116"
[ "$(hex "$module" $((image + 16)) 6)" = 000000000000 ] || fail "the module's FileInformation is not empty"
[ $((table_start + table_size)) -eq "$size" ] || fail "the configuration block does not end the file"
[ "$(head -c $((table_start + 4)) "$module" | tail -c 4)" = QCF1 ] || fail "no QCF1 at TableStart"
host_module=$bin/quirnm
cmp -s <(tail -c 116 "$module") <(tail -c 116 "$host_module") || fail "the QCF1 block differs from the host module's"

printf 'A text for DOS.\r\nIts second line.\r\n' >TEXT.TXT
QUIRN_DISPLAY=headless "$bin/selfshow-dos" TEXT.TXT >/dev/null 2>&1 </dev/null || fail "selfshow-dos TEXT.TXT failed"
[ -f TEXT.EXE ] || { fail "selfshow-dos made no TEXT.EXE"; exit 1; }
cmp -s <(head -c $((image + 16)) TEXT.EXE) <(head -c $((image + 16)) "$module") || fail "TEXT.EXE's image and QOVS block differ from the module"
cmp -s <(head -c "$size" TEXT.EXE | tail -c 116) <(tail -c 116 "$module") || fail "TEXT.EXE's QCF1 block differs from the module"
[ "$(u32 TEXT.EXE $((image + 16)))" -eq "$size" ] || fail "TextOffset $(u32 TEXT.EXE $((image + 16))), expected $size"
[ "$(u16 TEXT.EXE $((image + 20)))" -eq "$(stat -c %s TEXT.TXT)" ] || fail "TextSize $(u16 TEXT.EXE $((image + 20)))"
"$bin/qpack" x TEXT.EXE BACK.TXT >/dev/null 2>&1 || fail "qpack x TEXT.EXE failed"
cmp -s BACK.TXT TEXT.TXT || fail "qpack x does not give the text back"

QUIRN_DISPLAY=headless "$bin/selfshow" TEXT.TXT HOST.EXE >/dev/null 2>&1 </dev/null || fail "selfshow failed"
cp TEXT.EXE TEXT.KEEP
cp HOST.EXE HOST.KEEP
cp "$bin/quirncfg" .
printf '[Keys]\r\n' >QUIRN.CFG
QUIRN_DISPLAY=headless ./quirncfg TEXT.EXE >dos.out 2>&1
dos_rc=$?
QUIRN_DISPLAY=headless ./quirncfg HOST.EXE >host.out 2>&1
host_rc=$?
[ $dos_rc -eq $host_rc ] || fail "quirncfg ends with $dos_rc on the DOS file, $host_rc on the host's"
cmp -s <(sed 's/TEXT\.EXE/X.EXE/g' dos.out) <(sed 's/HOST\.EXE/X.EXE/g' host.out) || { fail "quirncfg reports differently:"; diff dos.out host.out; }
# The host file's block lies at its own TableStart.
host_table_start=$(( $(u32 HOST.KEEP $(( $(stat -c %s "$bin/quirnm") - 116 - 22 + 10 )) ) ))
block() { head -c $(($2 + 116)) "$1" | tail -c 116; }
outside() { { head -c "$2" "$1"; tail -c +$(($2 + 117)) "$1"; }; }
cmp -s <(block TEXT.EXE "$table_start") <(block HOST.EXE "$host_table_start") \
  || fail "quirncfg wrote different configuration blocks into the DOS and the host file"
cmp -s <(block TEXT.EXE "$table_start") <(block TEXT.KEEP "$table_start") && fail "quirncfg left the DOS file's block as it was"
cmp -s <(outside TEXT.EXE "$table_start") <(outside TEXT.KEEP "$table_start") || fail "quirncfg changed the DOS file outside its block"
cmp -s <(outside HOST.EXE "$host_table_start") <(outside HOST.KEEP "$host_table_start") || fail "quirncfg changed the host file outside its block"
exit $status
