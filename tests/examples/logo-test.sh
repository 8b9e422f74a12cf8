#!/usr/bin/env bash
# examples/logo.c against the virtual printer: the program's own logo is
# uploaded once, with the checksum the printer reports, and printed at the
# top of a booked receipt; a second run finds it there and does not upload
# it again; a file that is no monochrome bitmap is refused with nothing
# sent or printed.
#
#   logo-test.sh [EMULATOR] logo
source "$(dirname "$0")/lib.sh"

case_ "the first run uploads the logo and prints it"
expect_control reset ok
mark=$(paper_mark)
run_example 0 127.0.0.1 "$TAVO_SIM_PORT"
checksum=$(sed -n 's/^logo\.bmp: checksum \([0-9a-f]\{4\}\)$/\1/p' <<<"$output")
[ -n "$checksum" ] || fail "no checksum of logo.bmp in the output"
expect_output "uploaded under number 1: the printer's checksum $checksum matches the file's" \
  "receipt with the logo printed and booked for 0.90"
[ "$(head -c 2 logo.bmp)" = BM ] || fail "logo.bmp is no bitmap"
expect_control graphics "1=64x32:$checksum"
expect_control totals "receipt=90 invoice=0"
paper=$(paper_since "$mark")
expect_paper "$paper" "            Sklep pod Lipami" "Bułka" "SUMA PLN                            0.90"
# The picture: its frame as the top and bottom rows of '#', above the text.
frame=$(grep -c '^ *################################ *$' <<<"$paper")
[ "$frame" -eq 2 ] || fail "the logo's frame is not on the paper ($frame rows)"
[ "$(grep -n '####' <<<"$paper" | tail -1 | cut -d: -f1)" -lt \
  "$(grep -n 'Sklep pod Lipami' <<<"$paper" | cut -d: -f1)" ] || fail "the logo is not above its text"

case_ "the second run finds the logo in the printer"
run_example 0 127.0.0.1 "$TAVO_SIM_PORT"
expect_output "the printer holds this logo already under number 1: not uploaded again" \
  "receipt with the logo printed and booked for 0.90"
expect_no_output "uploaded under"
expect_control graphics "1=64x32:$checksum"
expect_control totals "receipt=180 invoice=0"

case_ "the printer refuses to print the logo: the receipt is booked without it"
expect_control "fail-next 1036 ^c" ok
run_example 1 127.0.0.1 "$TAVO_SIM_PORT"
expect_output "the logo was not printed (" "error 1036" "receipt without the logo printed and booked"
expect_control totals "receipt=270 invoice=0"

case_ "a file that is no monochrome bitmap"
expect_control reset ok
printf 'BM but not a bitmap\n' >broken.bmp
run_example 1 127.0.0.1 "$TAVO_SIM_PORT" broken.bmp
expect_output "broken.bmp is not a monochrome bitmap the printer takes: nothing uploaded"
expect_control graphics none
expect_control_has state document=none receipts=0

echo
echo "logo passed"
