#!/bin/sh
# The installed programs start with nothing set in the environment (no
# LD_LIBRARY_PATH): from the prefix they were installed into, and from a
# copy of that tree in another folder, since they find libtavo.so.1 by a
# run path relative to their own folder. tavo loads the library of its own
# tree and reports its version.
#   installed-programs.sh PREFIX LIBDIR VERSION WORK_DIR
set -u
prefix=$1
libdir=$2
version=$3
work=$4
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

# check_tree ROOT: runs the programs under ROOT/bin as a user would.
check_tree() {
  root=$1
  runpath=$(readelf -d "$root/bin/tavo" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  bin_to_lib=$(realpath -m --relative-to="$root/bin" "$root/$libdir")
  [ "$runpath" = "\$ORIGIN/$bin_to_lib" ] || fail "$root/bin/tavo has the run path '$runpath'"

  output=$(env -i "$root/bin/tavo" --version 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "$root: tavo --version exited with $status: $output"
  [ "$output" = "tavo $version" ] || fail "$root: tavo --version printed '$output', not 'tavo $version'"

  loaded=$(env -i LD_TRACE_LOADED_OBJECTS=1 "$root/bin/tavo" |
    sed -n 's/^[[:space:]]*libtavo\.so\.1 => \([^ ]*\) .*/\1/p')
  [ "$(readlink -f "$loaded")" = "$(readlink -f "$root/$libdir/libtavo.so.1")" ] ||
    fail "$root: tavo loads '$loaded', not its own tree's library"
  output=$(env -i "$root/bin/tavo" version 2>&1)
  [ "$output" = "driver:  TAVOLK DLL ${version%.*}" ] || fail "$root: tavo version printed '$output'"

  output=$(env -i "$root/bin/tavo-sim" --help 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "$root: tavo-sim --help exited with $status"
  case "$output" in "Usage: tavo-sim "*) ;; *) fail "$root: tavo-sim --help printed: $output" ;; esac
  output=$(env -i "$root/bin/tavo-sim" --version 2>&1)
  [ "$output" = "tavo-sim $version" ] || fail "$root: tavo-sim --version printed '$output'"
  [ "$failed" = 0 ] && echo "programs start from $root"
}

check_tree "$prefix"
rm -rf "$work"
mkdir -p "$work"
cp -a "$prefix" "$work/moved" || exit 1
check_tree "$work/moved"
exit "$failed"
