#!/usr/bin/env bash
# The log explainer on the log of the example POS program, which
# scripts/demo.sh shows: its receipt was booked for 15.73, and the line it
# sends afterwards with no receipt open is refused and belongs to no
# document; that line is an "^l" line with its (empty) description line.
#   cli-demo-log.sh WORK_DIR TAVO POS_RECEIPT
# Runs beside a virtual printer (tests/support/with-sim.sh).
set -u
work=$1
tavo_exe=$2
pos_exe=$3
emulator=""
# shellcheck source=cli-checks.sh
source "$(dirname "$0")/cli-checks.sh"

mkdir -p log
"$pos_exe" 127.0.0.1 "$TAVO_SIM_PORT" "$work/log" >pos.out
check "the example ran" grep -q "receipt printed and booked for 15.73" pos.out
tavo log explain "$(ls "$work"/log/*.txt | head -1)"
check "explained" is 0
check "demo: the receipt was booked for 15.73" has \
  "3 items worth 17.48, closed with 202 RECEIPT_END and total 15.73: booked (the printer's totals grew from 0.00 to 15.73, by its 15.73)"
check "demo: the refused line belongs to no document" has \
  "201 RECEIPT_LINE: error 21 Wylaczony tryb transakcji (no document open)"
check "demo: the refused line is read with its description line" has \
  'name "Bez paragonu", description "", quantity "1", rateSymbol "A", price "1", value "1"'
check "demo: one document only" test "$(printf '%s\n' "$out" | grep -c '^receipt opened')" = 1

finish
