#!/usr/bin/env bash
# The command-line tool over a serial line: the virtual printer on a
# pseudo-terminal, the tool with --serial on both serial transports.
#   cli-serial-test.sh WORK_DIR TAVO
# Runs beside a virtual printer on a pseudo-terminal (tests/support/with-sim.sh
# --serial sets TAVO_SIM_SERIAL_PORT and TAVO_SIM_CONTROL_PORT). Every check
# prints a line; the last says how many failed.
set -u
work=$1
tavo_exe=$2
emulator=""
# shellcheck source=cli-checks.sh
source "$(dirname "$0")/cli-checks.sh"

cat >receipt.json <<'JSON'
{"items": [{"name": "Chleb żytni", "quantity": "2", "price": "3.50", "rate": "A"}],
 "payments": [{"form": "cash", "amount": "7.00"}]}
JSON

control reset >/dev/null
booked=0
for transport in direct threaded; do
  options=(--serial "$TAVO_SIM_SERIAL_PORT" --baud 9600)
  [ "$transport" = threaded ] && options+=(--threaded)
  tavo "${options[@]}" status
  check "$transport: status" has "online:                yes"
  tavo "${options[@]}" version
  check "$transport: printer version" has "TAVO SIM, firmware 1.0.0"
  tavo "${options[@]}" receipt receipt.json
  check "$transport: receipt verified" sh -c '[ "$0" = 0 ] && printf "%s" "$1" | grep -qF "amount check passed"' "$rc" "$out"
  booked=$((booked + 700))
  check "$transport: the printer booked it" test "$(control totals)" = "receipt=$booked invoice=0"
done
# A port that does not exist: no connection (exit 5), before anything else.
tavo --serial pts/999999 --baud 9600 status
check "missing port: no connection" is 5

finish
