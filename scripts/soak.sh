#!/usr/bin/env bash
# A soak: N verified receipts over each link to the virtual printer (TCP,
# the direct serial transport and the threaded one on a pseudo-terminal),
# with a dropped connection before about one receipt in six. After every
# failed call the till reconnects, asks code 215 whether the receipt was
# booked and cancels it when not; at the end the printer's totals and
# receipt count must be what the till counted, to the grosz.
#
#   scripts/soak.sh N [SEED]
#
# Prints the figures of each link; exits non-zero when any link does not
# reconcile. TAVO_BUILD_DIR and TAVO_JOBS choose the build folder and the
# build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${TAVO_BUILD_DIR:-$root/build}/gcc
jobs=${TAVO_JOBS:-$(nproc)}

if [ "$#" -lt 1 ] || [ "$#" -gt 2 ]; then
  echo "usage: scripts/soak.sh N [SEED]" >&2
  exit 2
fi
receipts=$1
seed=${2:-1}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target tavo-sim tavo_soak >/dev/null

status=0
with_sim="$root/tests/support/with-sim.sh"
"$with_sim" "$build/bin/tavo-sim" -- "$build/bin/tavo_soak" tcp "$receipts" "$seed" || status=1
for link in serial serial-threaded; do
  "$with_sim" --serial "$build/bin/tavo-sim" -- "$build/bin/tavo_soak" "$link" "$receipts" "$seed" ||
    status=1
done
if [ "$status" = 0 ]; then echo "every link reconciled"; else echo "some link did not reconcile"; fi
exit "$status"
