#!/bin/sh
# Builds the consumer program the way a POS developer would and runs it
# against the virtual printer:
#   find_package      the CMake project here, against the installed prefix
#   find_package_static  the same, linking libtavo.a (tavo::tavo_static)
#   pkg-config        one compiler call with `pkg-config --cflags --libs tavo`
#   add_subdirectory  the CMake project here, with tavo's sources inside it
#   FetchContent      the CMake project here, fetching tavo from its git
#                     repository (SOURCE_DIR) at the commit of its tracked
#                     files as they stand; exits 77 (skipped) outside git
# It checks that the program loads the library it was built against (the
# installed libtavo.so.1, or the one its own build made), or none when it
# has tavo inside.
#   run-native.sh MODE SOURCE_DIR WORK_DIR PREFIX LIBDIR C_COMPILER CXX_COMPILER GENERATOR VERSION
set -u
mode=$1
source=$2
work=$3
prefix=$4
libdir=$prefix/$5
cc=$6
cxx=$7
generator=$8
project_version=$9
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"
configure() {
  cmake -S "$here" -B "$work" -G "$generator" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    "$@" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
  cmake --build "$work" -j 4 >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
}

case "$mode" in
  find_package)
    configure -DCMAKE_PREFIX_PATH="$prefix"
    program=$work/consumer
    sim=$prefix/bin/tavo-sim
    library_dir=$libdir
    ;;
  find_package_static)
    configure -DCMAKE_PREFIX_PATH="$prefix" -DTAVO_CONSUMER_STATIC=ON
    program=$work/consumer
    sim=$prefix/bin/tavo-sim
    library_dir=
    ;;
  pkg-config)
    PKG_CONFIG_PATH=$libdir/pkgconfig
    export PKG_CONFIG_PATH
    version=$(pkg-config --modversion tavo) || exit 1
    [ "$version" = "$project_version" ] || { echo "pkg-config gives version $version"; exit 1; }
    # shellcheck disable=SC2046 # the flags are words
    "$cc" -std=c99 -Wall -Wextra -pedantic -Werror -o "$work/consumer" "$here/consumer.c" \
      $(pkg-config --cflags --libs tavo) || exit 1
    LD_LIBRARY_PATH=$(pkg-config --variable=libdir tavo)
    export LD_LIBRARY_PATH
    program=$work/consumer
    sim=$prefix/bin/tavo-sim
    library_dir=$libdir
    ;;
  add_subdirectory)
    configure -DTAVO_SOURCE_DIR="$source"
    program=$work/consumer
    sim=$work/tavo/bin/tavo-sim
    library_dir=$work/tavo/bin
    ;;
  FetchContent)
    git -C "$source" rev-parse --git-dir >/dev/null 2>&1 || { echo "$source is no git repository"; exit 77; }
    # A commit of the tracked files with the uncommitted changes, without
    # touching the work tree or the stash; HEAD when nothing changed.
    commit=$(git -C "$source" stash create) || exit 1
    [ -n "$commit" ] || commit=$(git -C "$source" rev-parse HEAD) || exit 1
    configure -DTAVO_GIT_REPOSITORY="$(cd "$source" && pwd)" -DTAVO_GIT_TAG="$commit"
    program=$work/consumer
    sim=$work/_deps/tavo-build/bin/tavo-sim
    library_dir=$work/_deps/tavo-build/bin
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac

if [ -n "$library_dir" ]; then
  loaded=$(ldd "$program" | sed -n 's/^[[:space:]]*libtavo\.so\.1 => \([^ ]*\) .*/\1/p')
  expected=$library_dir/libtavo.so.1
  if [ -z "$loaded" ] || [ "$(readlink -f "$loaded")" != "$(readlink -f "$expected")" ]; then
    echo "the consumer loads '$loaded', not $expected"
    ldd "$program"
    exit 1
  fi
elif ldd "$program" | grep -q libtavo; then
  echo "the consumer linked with libtavo.a still loads a libtavo"
  ldd "$program"
  exit 1
fi

output=$("$here/../support/with-sim.sh" "$sim" -- "$program")
status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || { echo "consumer exited with $status"; exit 1; }
for expected in "driver TAVOLK DLL 1.400" "printer TAVO SIM 1.0.0" "receipt booked"; do
  printf '%s\n' "$output" | grep -qxF "$expected" || { echo "missing: $expected"; exit 1; }
done
echo "$mode consumer passed"
