#!/bin/sh
# What a build gets when nobody names a build type, as in the README's
# `cmake -S . -B build`: configures the project natively and for 32-bit
# Windows (MinGW) with no CMAKE_BUILD_TYPE and shows the flags that the
# library's objects are compiled with. Both must be optimised
# (RelWithDebInfo: -O2, -DNDEBUG); a build type that is given stays (Debug:
# no -O).
#   default-build-type.sh SOURCE_DIR WORK_DIR GENERATOR C_COMPILER CXX_COMPILER MINGW_TOOLCHAIN
set -u
source=$1
work=$2
generator=$3
cc=$4
cxx=$5
toolchain=$6
failed=0
mkdir -p "$work"

fail() {
  echo "FAIL: $*"
  failed=1
}

# configure NAME CMAKE_ARGS...: prints the build type and the flags of
# api/entry_points.cpp's object.
configure() {
  name=$1
  shift
  dir=$work/$name
  rm -rf "$dir"
  cmake -S "$source" -B "$dir" -G "$generator" -DTAVO_BUILD_TESTS=OFF -DTAVO_BUILD_EXAMPLES=OFF \
    -DTAVO_BUILD_CLI=OFF -DTAVO_BUILD_SIM=OFF "$@" >"$dir.log" 2>&1 || {
    cat "$dir.log"
    fail "$name: configure failed"
    return 1
  }
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$dir/CMakeCache.txt")
  flags=$(sed -n 's/^ *"command": "\(.*api\/entry_points\.cpp.*\)",$/\1/p' "$dir/compile_commands.json" |
    tr ' ' '\n' | grep -E '^-(O|g$|DNDEBUG)' | tr '\n' ' ')
  echo "$name: build type '$build_type', flags: $flags"
}

expect_optimised() {
  [ "$build_type" = RelWithDebInfo ] || fail "$1: build type '$build_type', not RelWithDebInfo"
  case " $flags " in *" -O2 "*) ;; *) fail "$1: no -O2" ;; esac
  case " $flags " in *" -DNDEBUG "*) ;; *) fail "$1: no -DNDEBUG" ;; esac
}

configure native -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" && expect_optimised native
configure mingw -DCMAKE_TOOLCHAIN_FILE="$toolchain" && expect_optimised mingw
if configure debug -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug; then
  [ "$build_type" = Debug ] || fail "debug: the build type given became '$build_type'"
  case " $flags " in *" -O"[1-3s]" "*) fail "debug: optimised although Debug was asked for" ;; esac
fi

[ "$failed" = 0 ] && echo "a build given no build type is optimised"
exit "$failed"
