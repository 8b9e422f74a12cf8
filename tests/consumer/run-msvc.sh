#!/bin/sh
# An MSVC developer's use of the Windows archive, with the LLVM tools that
# build for the MSVC ABI: the records have the same layout under that ABI,
# lib/tavo.lib holds an import for every entry of lib/tavo.def, and a
# program compiled for i686-pc-windows-msvc and linked by lld-link against
# lib/tavo.lib runs under Wine against the virtual printer.
#   run-msvc.sh ZIP WORK_DIR NATIVE_SIM WINE CLANG LLD_LINK LLVM_DLLTOOL LLVM_NM SOURCE_DIR
set -u
zip=$1
work=$2
sim=$3
wine=$4
clang=$5
lld_link=$6
llvm_dlltool=$7
llvm_nm=$8
source=$9
msvc_library=yes
here=$(cd "$(dirname "$0")" && pwd)
msvc="$clang --target=i686-pc-windows-msvc -ffreestanding -fno-builtin -std=c99 -Wall -Wextra -Werror"

. "$here/unpack-archive.sh"

# The sizes and offsets of every record, checked under the MSVC ABI.
$msvc -pedantic -fsyntax-only -I"$top/include" -I"$source" "$source/tests/header/header_c99.c" || {
  echo "FAIL: the records differ under the MSVC ABI"
  exit 1
}

# Every export of tavo.def, decorated as an MSVC caller refers to it.
symbols=$("$llvm_nm" "$top/lib/tavo.lib") || exit 1
for entry in $(sed -n 's/^[[:space:]]*\(tavo_[a-z_]*@[0-9]*\)[[:space:]]*$/\1/p' "$top/lib/tavo.def"); do
  printf '%s\n' "$symbols" | grep -q " __imp__$entry\$" || { echo "FAIL: tavo.lib has no __imp__$entry"; exit 1; }
done

mkdir -p "$work/msvc"
cd "$work/msvc" || exit 1
"$llvm_dlltool" -m i386 -k -d "$here/msvc/kernel32.def" -l kernel32.lib || exit 1
$msvc -O1 -I"$top/include" -c "$here/msvc/msvc_consumer.c" -o consumer.obj || exit 1
"$lld_link" /nologo /entry:start /subsystem:console /nodefaultlib /out:consumer.exe consumer.obj \
  "$top/lib/tavo.lib" kernel32.lib || exit 1
cp "$top/bin/tavo.dll" . || exit 1

output=$("$here/../support/with-sim.sh" "$sim" -- "$wine" consumer.exe)
status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || { echo "FAIL: consumer.exe exited with $status"; exit 1; }
for expected in "driver TAVOLK DLL 1.400" "printer TAVO SIM" "status online"; do
  printf '%s\n' "$output" | tr -d '\r' | grep -qxF "$expected" || { echo "FAIL: missing: $expected"; exit 1; }
done
echo "MSVC consumer passed"
