#!/bin/sh
# The Linux packages as a packager makes them: a fresh build for the prefix
# /usr, given no build type, and its `package` target. Checks the three
# Debian packages' names, control fields and contents, that the .tar.gz
# holds the same install tree, and unpacks the packages with dpkg -x into
# a scratch root (WORK_DIR/root) for the tests that use them.
#   packages.sh SOURCE_DIR WORK_DIR GENERATOR C_COMPILER CXX_COMPILER VERSION LIBDIR
set -u
source=$1
work=$2
generator=$3
cc=$4
cxx=$5
version=$6
libdir=$7
build=$work/build
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

rm -rf "$work"
mkdir -p "$work"
cmake -S "$source" -B "$build" -G "$generator" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_INSTALL_PREFIX=/usr -DTAVO_BUILD_TESTS=OFF -DTAVO_BUILD_EXAMPLES=OFF -DTAVO_WERROR=ON \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$build" --target package >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

arch=$(dpkg --print-architecture)
revision=$version-1
for package in libtavo1 libtavo-dev tavo-tools; do
  deb=$build/${package}_${revision}_$arch.deb
  [ -f "$deb" ] || { echo "FAIL: no $(basename "$deb")"; ls "$build"; exit 1; }
done
archive=$build/tavo-$version-linux-$(uname -m).tar.gz
[ -f "$archive" ] || { echo "FAIL: no $(basename "$archive")"; ls "$build"; exit 1; }

# field PACKAGE FIELD
field() {
  dpkg-deb -f "$build/${1}_${revision}_$arch.deb" "$2"
}
# files PACKAGE: the files and links it installs, one a line, without ./
files() {
  dpkg-deb -c "$build/${1}_${revision}_$arch.deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' |
    sort
}
# expect_files PACKAGE PATH...: each PATH is among the package's files
expect_files() {
  package=$1
  shift
  list=$(files "$package")
  for path in "$@"; do
    printf '%s\n' "$list" | grep -qxF "$path" || fail "$package lacks $path"
  done
}

for package in libtavo1 libtavo-dev tavo-tools; do
  [ "$(field $package Package)" = $package ] || fail "$package is named $(field $package Package)"
  [ "$(field $package Version)" = "$revision" ] || fail "$package has version $(field $package Version)"
  expect_files $package usr/share/doc/$package/copyright usr/share/doc/$package/changelog.Debian.gz
done
[ "$(field libtavo1 Section)" = libs ] || fail "libtavo1 is in section $(field libtavo1 Section)"
[ "$(field libtavo-dev Section)" = libdevel ] || fail "libtavo-dev is in section $(field libtavo-dev Section)"
case "$(field libtavo1 Depends)" in *libc6*libstdc++6*) ;; *) fail "libtavo1 depends on: $(field libtavo1 Depends)" ;; esac
[ "$(field libtavo-dev Depends)" = "libtavo1 (= $revision)" ] ||
  fail "libtavo-dev depends on: $(field libtavo-dev Depends)"
case "$(field tavo-tools Depends)" in "libtavo1 (= $revision), "*libc6*) ;;
  *) fail "tavo-tools depends on: $(field tavo-tools Depends)" ;; esac

# The runtime library: exactly the library under its SONAME, with what
# dpkg needs to know of it.
control=$work/libtavo1.control
dpkg-deb -e "$build/libtavo1_${revision}_$arch.deb" "$control"
[ "$(cat "$control/shlibs")" = "libtavo 1 libtavo1 (>= $revision)" ] || fail "libtavo1's shlibs: $(cat "$control/shlibs")"
grep -qx "activate-noawait ldconfig" "$control/triggers" || fail "libtavo1 has no ldconfig trigger"
expected_runtime="usr/$libdir/libtavo.so.1
usr/$libdir/libtavo.so.$version
usr/share/doc/libtavo1/changelog.Debian.gz
usr/share/doc/libtavo1/copyright
usr/share/lintian/overrides/libtavo1"
[ "$(files libtavo1)" = "$expected_runtime" ] || fail "libtavo1 holds: $(files libtavo1)"

expect_files libtavo-dev usr/include/tavo.h "usr/$libdir/libtavo.so" "usr/$libdir/libtavo.a" \
  "usr/$libdir/cmake/tavo/tavoConfig.cmake" "usr/$libdir/cmake/tavo/tavoConfigVersion.cmake" \
  "usr/$libdir/cmake/tavo/tavoTargets.cmake" "usr/$libdir/pkgconfig/tavo.pc" \
  usr/share/doc/tavo/README.md usr/share/doc/tavo/CHANGELOG.md usr/share/doc/tavo/LICENSE \
  usr/share/doc/tavo/docs/codes.md usr/share/doc/tavo/examples/pos_receipt.c
expect_files tavo-tools usr/bin/tavo usr/bin/tavo-sim usr/share/man/man1/tavo.1.gz \
  usr/share/man/man1/tavo-sim.1.gz
stray=$(files tavo-tools | grep -vE '^usr/(bin/|share/man/man1/|share/doc/tavo/sim/|share/doc/tavo-tools/|share/lintian/overrides/tavo-tools$)')
[ -z "$stray" ] || fail "tavo-tools holds what is not a tool's: $stray"
stray=$(files libtavo-dev | grep -E '^usr/bin/|libtavo\.so\.')
[ -z "$stray" ] || fail "libtavo-dev holds what is not a developer's: $stray"
twice=$(for package in libtavo1 libtavo-dev tavo-tools; do files $package; done | sort | uniq -d)
[ -z "$twice" ] || fail "in more than one package: $twice"

# Unpacked: the library's SONAME, and no debug information in the
# programs and the libraries.
mkdir -p "$work/root"
for package in libtavo1 libtavo-dev tavo-tools; do
  dpkg -x "$build/${package}_${revision}_$arch.deb" "$work/root" || fail "dpkg -x $package failed"
done
soname=$(readelf -d "$work/root/usr/$libdir/libtavo.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libtavo.so.1 ] || fail "libtavo1's SONAME is '$soname'"
for binary in "usr/$libdir/libtavo.so.$version" usr/bin/tavo usr/bin/tavo-sim "usr/$libdir/libtavo.a"; do
  if readelf -S "$work/root/$binary" 2>/dev/null | grep -q '\.debug_info'; then
    fail "$binary keeps its debug information"
  fi
done

# The archive: the packages' install tree, without what only Debian wants.
top=tavo-$version-linux-$(uname -m)
from_archive=$(tar -tzf "$archive" | grep -v '/$' | sed "s|^$top/||" | sort)
from_packages=$(for package in libtavo1 libtavo-dev tavo-tools; do files $package; done |
  grep -vE '^usr/share/(doc/(libtavo1|libtavo-dev|tavo-tools)/|lintian/)' | sed 's|^usr/||' | sort)
if [ "$from_archive" != "$from_packages" ]; then
  fail "the archive differs from the packages' tree"
  printf '%s\n' "$from_packages" >"$work/from-packages.txt"
  printf '%s\n' "$from_archive" >"$work/from-archive.txt"
  diff "$work/from-packages.txt" "$work/from-archive.txt"
fi

[ "$failed" = 0 ] && echo "packages made and unpacked into $work/root: $(cd "$build" && ls ./*.deb ./*.tar.gz | tr '\n' ' ')"
exit "$failed"
