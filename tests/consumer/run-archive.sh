#!/bin/sh
# A MinGW developer's use of the Windows archive: unpack it, build the
# consumer program against it (one compiler call, and the CMake project
# here through the archive's find_package files) and run it under Wine,
# with tavo.dll beside it, against the virtual printer. The archive's DLL
# must still show exactly the seventeen plain exports.
#   run-archive.sh ZIP WORK_DIR NATIVE_SIM WINE MINGW_CC TOOLCHAIN_FILE GENERATOR OBJDUMP MSVC_LIBRARY
set -u
zip=$1
work=$2
sim=$3
wine=$4
cc=$5
toolchain=$6
generator=$7
objdump=$8
msvc_library=$9
here=$(cd "$(dirname "$0")" && pwd)

. "$here/unpack-archive.sh"
"$here/../exports/check-exports.sh" dll "$top/bin/tavo.dll" "$objdump" || exit 1

run_consumer() {
  cp "$top/bin/tavo.dll" "$(dirname "$1")/" || exit 1
  output=$("$here/../support/with-sim.sh" "$sim" -- "$wine" "$1")
  status=$?
  printf '%s\n' "$output"
  [ "$status" -eq 0 ] || { echo "FAIL: $1 exited with $status"; exit 1; }
  for expected in "driver TAVOLK DLL 1.400" "printer TAVO SIM 1.0.0" "receipt booked"; do
    printf '%s\n' "$output" | tr -d '\r' | grep -qxF "$expected" || { echo "FAIL: missing: $expected"; exit 1; }
  done
}

# The README's command line.
mkdir -p "$work/plain"
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror -I"$top/include" -o "$work/plain/consumer.exe" \
  "$here/consumer.c" -L"$top/lib" -ltavo || exit 1
run_consumer "$work/plain/consumer.exe"

# CMake with the cross tool chain: tavo_DIR names the package, since the
# tool chain searches packages under the MinGW root only.
cmake -S "$here" -B "$work/cmake" -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -Dtavo_DIR="$top/lib/cmake/tavo" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/cmake" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
run_consumer "$work/cmake/consumer.exe"
echo "archive consumers passed"
