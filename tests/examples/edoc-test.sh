#!/usr/bin/env bash
# examples/edoc.c against the virtual printer: each run prints a receipt,
# saves every copy not yet confirmed, byte for byte as the printer keeps
# it, and confirms them; a copy longer than one answer comes in two pieces;
# a copy that cannot be saved is not confirmed.
#
#   edoc-test.sh [EMULATOR] edoc
source "$(dirname "$0")/lib.sh"

# The copy as the printer keeps it; the control channel joins its lines
# with the two characters \n.
expect_saved_copy() {
  local kind=$1 number=$2 kept saved
  [ -f "copies/$kind-$number.txt" ] || fail "copies/$kind-$number.txt was not saved"
  kept=$(control "edoc-text $kind $number")
  saved=$(sed -z 's/\n/\\n/g' "copies/$kind-$number.txt")
  [ "${#saved}" -gt 100 ] || fail "copies/$kind-$number.txt is too short"
  [ "$saved" = "$kept" ] || fail "copies/$kind-$number.txt is not the printer's copy"
}

case_ "the first receipt's copy"
expect_control reset ok
mkdir copies
run_example 0 127.0.0.1 "$TAVO_SIM_PORT" copies
expect_output "receipt booked for 6.50" "journal: entries 1 to 1, 1 not confirmed" \
  "journal entry 1: receipt 1 -> copies/receipt-1.txt" "read in 1 piece" \
  "confirmed up to journal entry 1"
expect_saved_copy receipt 1
grep -qxF "Herbata" copies/receipt-1.txt || fail "the copy lacks its item"
expect_control_has edocs documents=1 confirmed=1

case_ "the next run saves only the new copy, one longer than an answer carries"
expect_control "edoc-size 300000" ok
rm copies/receipt-1.txt
run_example 0 127.0.0.1 "$TAVO_SIM_PORT" copies
expect_output "journal: entries 1 to 2, 1 not confirmed" \
  "journal entry 2: receipt 2 -> copies/receipt-2.txt" \
  "300000 characters in" "read in 2 pieces" "confirmed up to journal entry 2"
[ ! -e copies/receipt-1.txt ] || fail "the confirmed copy was saved again"
[ "$(wc -c <copies/receipt-2.txt)" -eq 300000 ] || fail "copies/receipt-2.txt is not 300000 bytes"
expect_saved_copy receipt 2
expect_control_has edocs documents=2 confirmed=2

case_ "a folder that cannot be written: nothing confirmed"
run_example 1 127.0.0.1 "$TAVO_SIM_PORT" no-such-folder
expect_output "journal entry 3: receipt 3 -> no-such-folder/receipt-3.txt" "could not be written"
expect_no_output "confirmed up to"
expect_control_has edocs documents=3 confirmed=2

echo
echo "edoc passed"
