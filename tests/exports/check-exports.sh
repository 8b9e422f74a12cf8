#!/bin/sh
# Checks what a built library shows the world: exactly the seventeen tavo_*
# functions under their plain names and, for the DLL, no imports beyond
# Windows' own libraries and its version resource.
#   check-exports.sh so LIBRARY
#   check-exports.sh dll LIBRARY OBJDUMP
set -u
kind=$1
library=$2
expected="tavo_auto_test tavo_close tavo_disable_log tavo_drv_version tavo_enable_log
tavo_get_last_error tavo_init tavo_ioctrl tavo_log_msg tavo_open_serial tavo_open_serial_ex
tavo_open_tcpip tavo_open_tcpip_ex tavo_prn_version tavo_get_last_reason tavo_save_verification
tavo_restore_verification"
expected=$(printf '%s\n' $expected | sort)
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

if [ "$kind" = so ]; then
  exported=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TDBRVWiu]$/ { print $3 }' | sort)
else
  objdump=$3
  exported=$("$objdump" -p "$library" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' | sort)
  imports=$("$objdump" -p "$library" | sed -n 's/^.*DLL Name: //p' | tr 'a-z' 'A-Z' | sort)
  for dll in $imports; do
    case "$dll" in
      KERNEL32.DLL | MSVCRT.DLL | WS2_32.DLL | USER32.DLL | ADVAPI32.DLL) ;;
      *) fail "tavo.dll imports $dll" ;;
    esac
  done
  strings -el "$library" | grep -qx "TAVOLK DLL" || fail "no version resource naming TAVOLK DLL"
  # The version's value is checked by tests/packaging/check-dll-version.py.
  strings -el "$library" | grep -qxE "[0-9]+\.[0-9]+\.[0-9]+" || fail "no version resource MAJOR.MINOR.PATCH"
fi

if [ "$exported" != "$expected" ]; then
  fail "exports differ"
  printf 'expected:\n%s\nfound:\n%s\n' "$expected" "$exported"
fi
[ "$failed" = 0 ] && echo "exports ok: $(printf '%s\n' "$exported" | wc -l) functions"
exit "$failed"
