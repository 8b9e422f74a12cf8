#!/bin/sh
# Runs the exchange benchmark: the library against a minimal raw client,
# both talking to the same virtual printers, one on TCP and one on a
# pseudo-terminal, in one run; prints the table of medians and ratios.
#
#   bench/run-exchange-bench.sh [BUILD_DIR]          native (build/gcc)
#   bench/run-exchange-bench.sh --wine [BUILD_DIR]   the Windows build under
#                                                    Wine (build/mingw), the
#                                                    serial printer on COM5
#   bench/run-exchange-bench.sh --pin 0,1 [--wine] [BUILD_DIR]
#                                                    the same, the program,
#                                                    the printers and Wine
#                                                    all pinned to the cores
#                                                    listed (taskset)
#
# The machine's cores and load are printed before and after the run, and
# the program prints the cores it may use and the load beside its table.
#
# The virtual printer is always the native one: $TAVO_NATIVE_SIM, or
# build/gcc/bin/tavo-sim. Under Wine the prefix is $WINEPREFIX (default
# build/wineprefix). Exits non-zero when a target was missed.

set -u
root=$(cd "$(dirname "$0")/.." && pwd)
with_sim="$root/tests/support/with-sim.sh"
com_port="$root/tests/serial/wine-com-port.sh"

# The second and third stage run inside the wrappers that the first one
# starts; the settings travel in the environment.
case "${1:-}" in
  --stage-serial)
    TAVO_BENCH_TCP_PORT=$TAVO_SIM_PORT
    TAVO_BENCH_TCP_CONTROL_PORT=$TAVO_SIM_CONTROL_PORT
    export TAVO_BENCH_TCP_PORT TAVO_BENCH_TCP_CONTROL_PORT
    exec "$with_sim" --serial "$TAVO_BENCH_SIM" -- "$0" --stage-run
    ;;
  --stage-run)
    TAVO_BENCH_SERIAL_CONTROL_PORT=$TAVO_SIM_CONTROL_PORT
    export TAVO_BENCH_SERIAL_CONTROL_PORT
    if [ "$TAVO_BENCH_WINE" = 1 ]; then
      exec "$com_port" --sim-port COM5 -- wine "$TAVO_BENCH_PROGRAM"
    fi
    exec "$TAVO_BENCH_PROGRAM"
    ;;
esac

if [ "${1:-}" = "--pin" ] && [ "$#" -ge 2 ]; then
  cores=$2
  shift 2
  exec taskset -c "$cores" "$0" "$@"
fi

machine() {
  echo "$1: $(nproc --all) cores, $(nproc) for this run; load average $(cut -d' ' -f1-3 /proc/loadavg)"
}

TAVO_BENCH_WINE=0
if [ "${1:-}" = "--wine" ]; then
  TAVO_BENCH_WINE=1
  shift
fi
if [ "$TAVO_BENCH_WINE" = 1 ]; then
  build=${1:-$root/build/mingw}
  TAVO_BENCH_PROGRAM="$build/bin/tavo_exchange_bench.exe"
  WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
  WINEDEBUG=${WINEDEBUG:--all}
  WINEARCH=${WINEARCH:-win32}
  export WINEPREFIX WINEDEBUG WINEARCH
else
  build=${1:-$root/build/gcc}
  TAVO_BENCH_PROGRAM="$build/bin/tavo_exchange_bench"
fi
TAVO_BENCH_SIM=${TAVO_NATIVE_SIM:-$root/build/gcc/bin/tavo-sim}
for file in "$TAVO_BENCH_PROGRAM" "$TAVO_BENCH_SIM"; do
  if [ ! -x "$file" ] && [ ! -f "$file" ]; then
    echo "run-exchange-bench.sh: $file is missing; build it first" >&2
    exit 2
  fi
done
export TAVO_BENCH_WINE TAVO_BENCH_PROGRAM TAVO_BENCH_SIM
machine "Before the run"
"$with_sim" "$TAVO_BENCH_SIM" -- "$0" --stage-serial
status=$?
machine "After the run"
exit "$status"
