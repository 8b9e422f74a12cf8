#!/bin/sh
# Writes what the C compiler makes of the records, for the binding tests:
#
#   c-layouts.sh OUT_DIR NATIVE_PRINTER I686_PRINTER WINE WINEPREFIX
#
# OUT_DIR/layout-native.txt from the native layout printer and
# OUT_DIR/layout-i686.txt from the MinGW-w64 i686 one, run under Wine in a
# 32-bit prefix of its own (made on first use).
set -eu
if [ "$#" -ne 5 ]; then
  echo "usage: c-layouts.sh OUT_DIR NATIVE_PRINTER I686_PRINTER WINE WINEPREFIX" >&2
  exit 2
fi
out=$1
rm -f "$out/layout-native.txt" "$out/layout-i686.txt"
native=$2
i686=$3
wine=$4

"$native" >"$out/layout-native.txt.part"
mv "$out/layout-native.txt.part" "$out/layout-native.txt"

WINEPREFIX=$5 WINEARCH=win32 WINEDEBUG=-all
export WINEPREFIX WINEARCH WINEDEBUG
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
"$wine" "$i686" >"$out/layout-i686.raw"
tr -d '\r' <"$out/layout-i686.raw" >"$out/layout-i686.txt"
echo "C layouts: $(grep -c '^size' "$out/layout-native.txt") records natively," \
  "$(grep -c '^size' "$out/layout-i686.txt") for i686"
