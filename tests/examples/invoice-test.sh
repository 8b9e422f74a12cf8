#!/usr/bin/env bash
# examples/invoice.c against the virtual printer: the invoice is booked and
# printed with its buyer, lines, details and payment terms; a printer that
# books another amount makes the program say so and exit with 3.
#
#   invoice-test.sh [EMULATOR] invoice
source "$(dirname "$0")/lib.sh"

case_ "a verified invoice"
expect_control reset ok
expect_control "set-totals 0 5000" ok
mark=$(paper_mark)
run_example 0 127.0.0.1 "$TAVO_SIM_PORT"
expect_output "invoice FV/1/2024 printed and booked: invoice totals 50.00 -> 230.00"
expect_control totals "receipt=0 invoice=23000"
expect_control_has state document=none invoices=1 receipts=0
paper=$(paper_since "$mark")
expect_paper "$paper" "              FAKTURA VAT" "              nr FV/1/2024" \
  "Firma Budowlana Sp. z o.o." "ul. Długa 5, 00-001 Warszawa" "NIP 1234567890" \
  "Usługa montażu" "  1 szt x 150.00                150.00 A" \
  "  12 km x 2.50                   30.00 A" "Wystawił: Jan" \
  "SUMA PLN                          180.00" "Przelew 14 dni" "             KONIEC FAKTURY"
expect_control_has "edoc invoice 1" day=1

case_ "the printer books another amount"
expect_control reset ok
expect_control "book-offset -100" ok
run_example 3 127.0.0.1 "$TAVO_SIM_PORT"
expect_output "booked with a different amount: invoice totals 0.00 -> 179.00"
expect_control totals "receipt=0 invoice=17900"

case_ "no printer on the port"
expect_control reset ok
run_example 1 127.0.0.1 1
expect_output "no connection to the printer"

echo
echo "invoice passed"
