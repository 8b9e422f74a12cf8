#!/bin/sh
# Runs the example POS program against the virtual printer started by
# with-sim.sh and checks that it printed and verified its receipt and got
# the printer's refusal of the line sent without a receipt.
#   run-example.sh [wine] EXAMPLE
set -u
output=$("$@" 127.0.0.1 "$TAVO_SIM_PORT")
status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || { echo "example exited with $status"; exit 1; }
for expected in "receipt printed and booked for 15.73" "item line without a receipt returned 21"; do
  printf '%s\n' "$output" | grep -qF "$expected" || { echo "missing: $expected"; exit 1; }
done
echo "example passed"
