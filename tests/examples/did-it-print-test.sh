#!/usr/bin/env bash
# examples/did_it_print.c against the virtual printer, over TCP or (with
# with-sim.sh --serial) its pseudo-terminal or a Wine COM port linked to
# it: the line dropped by the printer's drop-after fault before the
# closing, after it and in the opening's answer; a different amount; an
# outcome that stays unknown while the printer is silent; and the second
# run that takes the stored state back after a restart. Each outcome the
# program reports must be what the printer booked, and a sale is booked at
# most once.
#
#   did-it-print-test.sh [EMULATOR] did_it_print
source "$(dirname "$0")/lib.sh"

state=sale.state
if [ -n "${TAVO_SIM_SERIAL_PORT:-}" ]; then
  printer=("$TAVO_SIM_SERIAL_PORT")
else
  printer=(127.0.0.1 "$TAVO_SIM_PORT")
fi

# Answer bytes the printer sends from the start of the sale: the opening
# reads the receipt totals ("23#s", whose answer's length depends on the
# totals), each of the two item lines gets one ENQ byte, and the closing's
# status check a DLE and an ENQ byte before the totals are read again.
opening_answer() { answer_length "23#s"; }
before_closing() { echo $(($(opening_answer) + 2)); }
after_closing() { echo $(($(opening_answer) + 3)); }
within_closing_totals() { echo $(($(opening_answer) + 2 + 2 + 10)); }

fresh_printer() {
  expect_control reset ok
  rm -f "$state"
}

drop_after() {
  expect_control "drop-after $1" ok
}

# The fault set for the case must have fired.
expect_dropped() {
  expect_control_has faults drop-after=off
}

booked_once() {
  expect_control totals "receipt=$1 invoice=0"
  expect_control_has state document=none receipts=1 "cancelled=$2"
}

expect_no_state() {
  [ ! -e "$state" ] || fail "the state file is left behind"
}

expect_state() {
  [ -s "$state" ] || fail "no state file kept"
}

the_tcp_cases() {
  case_ "no fault: booked at the closing"
  fresh_printer
  run_example 0 print "$state" "${printer[@]}"
  expect_output "booked: the sale is done"
  expect_no_output "ask 1"
  booked_once 2100 0
  expect_no_state

  case_ "the line drops before the closing: not booked, cancelled, printed again"
  fresh_printer
  drop_after "$(before_closing)"
  run_example 0 print "$state" "${printer[@]}"
  expect_output "215: not booked" "the open receipt was cancelled" "printing the sale again" \
    "booked: the sale is done"
  expect_dropped
  booked_once 2100 1
  expect_no_state

  case_ "the closing loses its answer: booked, found by asking after reconnecting"
  fresh_printer
  drop_after "$(after_closing)"
  run_example 0 print "$state" "${printer[@]}"
  expect_output "closing: tavo_ioctrl 202: unknown" "ask 1: tavo_ioctrl 215: booked" \
    "booked: the sale is done"
  expect_no_output "printing the sale again"
  expect_dropped
  booked_once 2100 0
  expect_no_state

  case_ "booked with a different amount: never printed again"
  fresh_printer
  expect_control "book-offset 1" ok
  drop_after "$(after_closing)"
  run_example 3 print "$state" "${printer[@]}"
  expect_output "215: a different amount" "booked with a different amount: do not print again"
  expect_no_output "printing the sale again"
  expect_dropped
  booked_once 2101 0

  case_ "the line drops in the opening's answer: nothing printed"
  fresh_printer
  drop_after 20
  run_example 1 print "$state" "${printer[@]}"
  expect_output "receipt not begun, nothing printed"
  expect_dropped
  expect_control totals "receipt=0 invoice=0"
  expect_control_has state document=none receipts=0
  expect_no_state

  case_ "the printer refuses an item: the receipt cancelled, nothing booked"
  fresh_printer
  expect_control "fail-next 18 ^l" ok
  run_example 1 print "$state" "${printer[@]}"
  expect_output "an item was refused with printer error 18: cancelling the receipt" \
    "the open receipt was cancelled"
  expect_control totals "receipt=0 invoice=0"
  expect_control_has state document=none receipts=0 cancelled=1
  expect_no_state

  case_ "the printer refuses an item with a number it has no message for"
  fresh_printer
  expect_control "fail-next 1999 ^l" ok
  run_example 1 print "$state" "${printer[@]}"
  expect_output "an item was refused with printer error 1999: cancelling the receipt" \
    "the open receipt was cancelled"
  expect_control_has state document=none receipts=0 cancelled=1
  expect_no_state

  # A printer that answers, even offline or out of paper, tells what it
  # booked; only one that stays silent leaves the outcome unknown.
  case_ "the printer falls silent after the drop: unknown, asked again, state kept"
  fresh_printer
  drop_after "$(after_closing)"
  run_example 4 print "$state" "${printer[@]}" --attempts 0
  expect_output "do not print the sale again"
  expect_dropped
  expect_state
  booked_once 2100 0
  expect_control "silent on" ok
  run_example 4 check "$state" "${printer[@]}" --attempts 2
  expect_output "ask 1: tavo_ioctrl 215: unknown" "ask 2: tavo_ioctrl 215: unknown" \
    "do not print the sale again"
  expect_state
  echo "-- a new sale waits for the unknown one"
  run_example 1 print "$state" "${printer[@]}"
  expect_output "run \`check\` first"
  echo "-- the printer answers again; the till restarted"
  expect_control "silent off" ok
  booked_once 2100 0
  run_example 0 check "$state" "${printer[@]}"
  expect_output "ask 1: tavo_ioctrl 215: booked" "booked: the sale is done"
  booked_once 2100 0
  expect_no_state

  case_ "restarted after a closing that never arrived: not booked, cancelled, printed"
  fresh_printer
  drop_after "$(before_closing)"
  run_example 4 print "$state" "${printer[@]}" --attempts 0
  expect_state
  expect_control totals "receipt=0 invoice=0"
  expect_control_has state document=receipt
  run_example 0 check "$state" "${printer[@]}"
  expect_output "215: not booked" "the open receipt was cancelled" "printing the sale again" \
    "booked: the sale is done"
  booked_once 2100 1
  expect_no_state

  case_ "a damaged or missing state is refused"
  fresh_printer
  printf 'not a state of tavo, but 64 bytes long..........................\n' >"$state"
  run_example 1 check "$state" "${printer[@]}"
  expect_output "the stored state is not usable: verification state refused"
  [ -e "$state" ] || fail "a refused state is removed"
  rm -f "$state"
  run_example 1 check "$state" "${printer[@]}"
  expect_output "no stored state"
  expect_control_has state document=none receipts=0
}

# Over a serial line the printer's drop loses only the answer it is
# sending; the closing's totals answer is cut, and the program waits out
# the answer time-out (5 s) before it asks again.
the_serial_cases() {
  case_ "serial: no fault"
  fresh_printer
  run_example 0 print "$state" "${printer[@]}"
  expect_output "booked: the sale is done"
  booked_once 2100 0

  case_ "serial: the closing's answer is cut: booked, found by asking again"
  fresh_printer
  drop_after "$(within_closing_totals)"
  run_example 0 print "$state" "${printer[@]}"
  expect_output "closing: tavo_ioctrl 202: unknown" "ask 1: tavo_ioctrl 215: booked"
  expect_dropped
  booked_once 2100 0
  expect_no_state

  case_ "serial: the till restarts before it asks"
  fresh_printer
  drop_after "$(within_closing_totals)"
  run_example 4 print "$state" "${printer[@]}" --attempts 0
  expect_state
  run_example 0 check "$state" "${printer[@]}"
  expect_output "ask 1: tavo_ioctrl 215: booked" "booked: the sale is done"
  booked_once 2100 0
  expect_no_state
}

if [ -n "${TAVO_SIM_SERIAL_PORT:-}" ]; then the_serial_cases; else the_tcp_cases; fi
echo
echo "did_it_print passed"
