#!/usr/bin/env bash
# The main job on the built-in virtual printer: builds the library, starts
# tavo-sim, runs the example POS program against it, and shows what the POS
# saw, the paper roll the printer printed, and the communication log.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${TAVO_BUILD_DIR:-$root/build}/gcc
demo=${TAVO_BUILD_DIR:-$root/build}/demo

if [ "$(id -u)" = 0 ]; then bash scripts/setup.sh; fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tavo tavo-sim pos_receipt

rm -rf "$demo"
mkdir -p "$demo/log"
"$build/bin/tavo-sim" --tcp 0 --paper "$demo/paper.txt" >"$demo/sim.out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT

port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$demo/sim.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the virtual printer did not start"; cat "$demo/sim.out"; exit 1; }

# The library speaks Windows-1250, as on a Windows till; the terminal UTF-8.
to_utf8() { iconv -f CP1250 -t UTF-8; }

echo "== the POS program (virtual printer on 127.0.0.1:$port)"
status=0
"$build/bin/pos_receipt" 127.0.0.1 "$port" "$demo/log" | to_utf8 || status=$?

kill $sim 2>/dev/null || true
wait $sim 2>/dev/null || true

echo
echo "== the paper roll ($demo/paper.txt)"
cat "$demo/paper.txt"

for file in "$demo"/log/*.txt; do
  echo
  echo "== the communication log ($file)"
  to_utf8 <"$file"
done
exit $status
