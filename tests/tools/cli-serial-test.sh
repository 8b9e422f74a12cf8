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
# The device's own path, as --help offers it: the library adds /dev/ itself.
tavo --serial "$TAVO_SIM_SERIAL_DEVICE" status
check "--serial /dev/...: connects" has "online:                yes"

# The line drops in the middle of answers: on a serial line only the answer
# is lost, and each read waits out the time-out. The receipt's outcome, as
# tavo receipt and tavo verify (asking the printer) tell it, is the
# printer's own.
field() {
  printf '%s' "$out" | python3 -c 'import json, sys
print(json.load(sys.stdin).get(sys.argv[1], ""))' "$1"
}
receipts() { control totals | sed -n 's/^receipt=\([0-9-]*\) .*/\1/p'; }
options=(--serial "$TAVO_SIM_SERIAL_PORT" --baud 9600 --timeout 300)
rm -rf probe && mkdir probe
tavo "${options[@]}" --log "$work/probe" receipt receipt.json
check "serial probe receipt" is 0
# Of the answers (extended status, start totals, the opening's and the
# item's three status bytes each, the closing's two, the totals after it):
# inside the start totals, the opening's ENQ, the item's ENQ, the closing's
# DLE, inside the totals after it.
points=$(python3 "$(dirname "$0")/answer_offsets.py" probe/*.txt |
  awk 'NR == 5 || NR == 8 || NR == 11 || NR == 13 || NR == 16')
for n in $points; do
  control reset >/dev/null
  control "set-totals 500000 0" >/dev/null
  control "drop-after $n" >/dev/null
  rm -f "state-$n.json"
  tavo "${options[@]}" --json receipt --state "state-$n.json" receipt.json
  verdict=$(field verdict)
  control "drop-after off" >/dev/null
  if [ "$(receipts)" = 500700 ]; then real=booked; else real=not-booked; fi
  check "serial drop $n: receipt says $verdict, the printer $real" test "$verdict" = "$real"
  python3 - "state-$n.json" <<'PY'
import json, sys
state = json.load(open(sys.argv[1]))
if state.get("verification", {}).get("expectedTotal"):
    state["phase"] = "closing"
    state.pop("outcome", None)
json.dump(state, open(sys.argv[1], "w"))
PY
  tavo "${options[@]}" --json verify "state-$n.json"
  check "serial drop $n: verify says $(field verdict)" test "$(field verdict)" = "$real"
  check "serial drop $n: nothing left open" sh -c "printf 'state\n' | socat - TCP:127.0.0.1:$TAVO_SIM_CONTROL_PORT | grep -q 'document=none'"
done

finish
