#!/usr/bin/env bash
# Sets up the machine and runs every test: the native suite (GCC), the same
# suite again with AddressSanitizer and UndefinedBehaviorSanitizer (clang),
# the threaded serial transport and a till's two threads under
# ThreadSanitizer, and the 32-bit
# Windows build under Wine. Every build treats the project's warnings as
# errors.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${TAVO_BUILD_DIR:-$root/build}
jobs=$(nproc)

if [ "$(id -u)" = 0 ]; then bash scripts/setup.sh; fi

configure_and_build() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_WERROR=ON "$@" \
    >/dev/null
  cmake --build "$dir" -j "$jobs"
}

status=0
run() {
  echo "== $*"
  "$@" || status=1
}

echo "== native build (GCC)"
configure_and_build "$build/gcc" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
run ctest --test-dir "$build/gcc" --output-on-failure -j "$jobs"

echo "== native build with AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
configure_and_build "$build/asan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAVO_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run ctest --test-dir "$build/asan" --output-on-failure -j "$jobs"

echo "== threaded serial transport and the exchange under ThreadSanitizer (clang)"
configure_and_build "$build/tsan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAVO_TSAN=ON
TSAN_OPTIONS=halt_on_error=1 run "$build/tsan/bin/tavo_unit_tests" --gtest_filter='Serial*:Exchange*'
echo "== two threads of a till on one printer under ThreadSanitizer (clang), TCP and serial"
TSAN_OPTIONS=halt_on_error=1 run tests/support/with-sim.sh "$build/tsan/bin/tavo-sim" -- \
  "$build/tsan/bin/tavo_e2e_tests" --gtest_filter='TwoThreads*'
TSAN_OPTIONS=halt_on_error=1 run tests/support/with-sim.sh --serial "$build/tsan/bin/tavo-sim" -- \
  "$build/tsan/bin/tavo_serial_e2e_tests" --gtest_filter='*SalesAndStatusPolling*'

echo "== 32-bit Windows build under Wine"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEARCH=win32
if [ ! -f "$WINEPREFIX/system.reg" ]; then wineboot --init >/dev/null 2>&1 || true; fi
configure_and_build "$build/mingw" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686-posix.cmake" \
  -DTAVO_NATIVE_SIM="$build/gcc/bin/tavo-sim"
run ctest --test-dir "$build/mingw" --output-on-failure -j "$jobs"

if [ "$status" = 0 ]; then echo "all test runs passed"; else echo "some test runs failed"; fi
exit "$status"
