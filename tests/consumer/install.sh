#!/bin/sh
# Installs a native build into a fresh prefix, as `cmake --install` does
# for a user, and checks what landed there: the library with its SONAME and
# links, the static library, the header, the CMake package, tavo.pc, the
# command-line tool and the virtual printer with their man pages, and the
# documents.
#   install.sh BUILD_DIR PREFIX LIBDIR VERSION
set -u
build=$1
prefix=$2
libdir=$prefix/$3
version=$4
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

for file in "$libdir/libtavo.so.$version" "$libdir/libtavo.a" include/tavo.h bin/tavo bin/tavo-sim \
  share/man/man1/tavo.1.gz share/man/man1/tavo-sim.1.gz \
  "$libdir/cmake/tavo/tavoConfig.cmake" "$libdir/cmake/tavo/tavoConfigVersion.cmake" \
  "$libdir/cmake/tavo/tavoTargets.cmake" "$libdir/pkgconfig/tavo.pc" \
  share/doc/tavo/README.md share/doc/tavo/LICENSE share/doc/tavo/CHANGELOG.md \
  share/doc/tavo/docs/codes.md share/doc/tavo/examples/pos_receipt.c; do
  case "$file" in /*) path=$file ;; *) path=$prefix/$file ;; esac
  [ -f "$path" ] || fail "not installed: ${path#"$prefix"/}"
done
[ "$(readlink "$libdir/libtavo.so.1")" = "libtavo.so.$version" ] || fail "libtavo.so.1 is not a link to libtavo.so.$version"
[ "$(readlink "$libdir/libtavo.so")" = libtavo.so.1 ] || fail "libtavo.so is not a link to libtavo.so.1"
soname=$(readelf -d "$libdir/libtavo.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libtavo.so.1 ] || fail "SONAME is '$soname', not libtavo.so.1"
# Nothing of the build's own: no tests, no internal libraries.
extra=$(find "$prefix" \( -name '*test*' ! -name '*.md' \) -o \( -name '*.a' ! -name libtavo.a \) \
  -o -name 'tavo_core*' -o -name '*gtest*')
[ -z "$extra" ] || fail "installed what users do not get: $extra"

[ "$failed" = 0 ] && echo "installed into $prefix"
exit "$failed"
