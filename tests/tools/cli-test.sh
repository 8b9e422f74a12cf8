#!/usr/bin/env bash
# The command-line tool against the virtual printer, as an installer runs it.
#   cli-test.sh [--main-only] WORK_DIR TAVO [EMULATOR]
# Runs beside a virtual printer (tests/support/with-sim.sh sets
# TAVO_SIM_PORT and TAVO_SIM_CONTROL_PORT). With EMULATOR (wine) the
# Windows tavo.exe runs through it; --main-only keeps to the main
# subcommands. Every check prints a line; the last says how many failed.
set -u
main_only=0
if [ "${1:-}" = "--main-only" ]; then main_only=1; shift; fi
work=$1
tavo_exe=$2
emulator=${3:-}
# shellcheck source=cli-checks.sh
source "$(dirname "$0")/cli-checks.sh"
# The log of one run, in a folder of its own (a log file is named by the second).
logged() {  # FOLDER ARGS...
  local folder=$work/$1
  shift
  mkdir -p "$folder"
  # Windows takes its own form of the path (Z:\...), whose folders it creates.
  if [ -n "$emulator" ]; then folder=$(winepath -w "$folder"); fi
  tavo --tcp "127.0.0.1:$TAVO_SIM_PORT" --log "$folder" "$@"
}
explain() {  # FOLDER: explains the one log in it into $out
  local file
  file=$(ls "$work/$1"/*.txt | head -1)
  if [ -n "$emulator" ]; then file=$(winepath -w "$file"); fi
  tavo log explain "$file"
}
at() { tavo --tcp "127.0.0.1:$TAVO_SIM_PORT" "$@"; }

cat >receipt.json <<'JSON'
{"header": ["Sklep Pod Lipą", "Kasa 1"],
 "items": [{"name": "Chleb żytni", "quantity": "2", "unit": "szt", "price": "3.50", "rate": "A"},
           {"name": "Masło", "price": "7.49", "rate": "B"}],
 "discount": {"percent": "10"},
 "payments": [{"form": "cash", "amount": "20.00"}],
 "footer": "Dziękujemy"}
JSON

control reset >/dev/null

# --- Receipts, with the amount check and the outcome stated -------------------
logged receipt receipt receipt.json
check "receipt printed and verified" is 0
check "receipt: total and booked amount" has "total 14.49, 10.00% discount, booked 13.04"
check "receipt: amount check stated" has "amount check passed"
check "receipt: the printer booked it" test "$(control totals)" = "receipt=1304 invoice=0"
check "receipt: Polish letters reach the roll" sh -c "printf 'paper 40\n' | socat - TCP:127.0.0.1:$TAVO_SIM_CONTROL_PORT | grep -q 'Chleb żytni'"

control "fail-next 16 ^l" >/dev/null
logged refusal receipt receipt.json
check "refused item: exit 3" is 3
check "refused item: number and Polish message" has "error 16: Błąd  nazwy towaru"
check "refused item: the receipt was cancelled" sh -c "printf 'state\n' | socat - TCP:127.0.0.1:$TAVO_SIM_CONTROL_PORT | grep -q 'document=none'"

control "book-offset 1" >/dev/null
logged amount-check --json receipt receipt.json
check "amount check failed: exit 4" is 4
check "amount check failed: JSON outcome" has '"outcome":"amount-check"'
control "book-offset 0" >/dev/null

at --json receipt receipt.json
check "receipt --json" has '"amountCheck":"passed","booked":"13.04"'
check "receipt --json: the verdict" has '"verdict":"booked"'

# A receipt left open is found before the opening and named with the command
# that cancels it, instead of every later receipt failing with 1002.
at raw "$(printf '0;0;0;1;0$h\r')" --checksum --no-answer
before=$(control printed)
at receipt receipt.json
check "receipt left open: exit 1" is 1
check "receipt left open: said, with the cancel command" has \
  "a receipt is open on the printer (left by an earlier run, or another program is printing it); nothing was sent. When no other program is printing, cancel it with \`tavo --tcp 127.0.0.1:$TAVO_SIM_PORT cancel\`"
check "receipt left open: nothing printed" test "$(control printed)" = "$before"
at cancel
check "cancel: the open receipt" sh -c '[ "$0" = 0 ] && printf "%s" "$1" | grep -qF "the open receipt was cancelled"' "$rc" "$out"
check "cancel: nothing open afterwards" sh -c "printf 'state\n' | socat - TCP:127.0.0.1:$TAVO_SIM_CONTROL_PORT | grep -q 'document=none'"
at cancel
check "cancel with nothing open: says so, exit 0" sh -c '[ "$0" = 0 ] && printf "%s" "$1" | grep -qF "nothing to cancel"' "$rc" "$out"

# Out of paper at the opening: the printer took the opening, so the tool
# cancels the receipt it opened.
control "dle paper-out" >/dev/null
at receipt receipt.json
check "out of paper at the opening: exit 1" is 1
check "out of paper at the opening: said" has "the printer is out of paper"
check "out of paper at the opening: the receipt was cancelled" has "the receipt was cancelled"
control "dle ok" >/dev/null
check "out of paper at the opening: nothing left open" sh -c "printf 'state\n' | socat - TCP:127.0.0.1:$TAVO_SIM_CONTROL_PORT | grep -q 'document=none'"

# A refused closing: not booked, the printer's error, and the receipt cancelled.
booked_before=$(control totals)
control 'fail-next 27 $e' >/dev/null
at --json receipt receipt.json
check "refused closing: exit 3" is 3
check "refused closing: not booked" has '"verdict":"not-booked"'
check "refused closing: the printer's error" has '"printerError":{"code":27'
check "refused closing: nothing booked" test "$(control totals)" = "$booked_before"
check "refused closing: cancelled" sh -c "printf 'state\n' | socat - TCP:127.0.0.1:$TAVO_SIM_CONTROL_PORT | grep -q 'document=none'"

# --- The receipt file's errors: a clear message, exit 2, nothing sent ---------
bad_receipt() {  # NAME JSON EXPECTED
  printf '%s' "$2" >bad.json
  local before
  before=$(control printed)
  logged "bad-$1" receipt bad.json
  check "bad receipt ($1): exit 2" is 2
  check "bad receipt ($1): message" has "$3"
  check "bad receipt ($1): nothing sent" test "$(control printed)" = "$before" -a \
    -z "$(ls "$work/bad-$1")"
}
bad_receipt missing-price '{"items": [{"name": "Chleb", "rate": "A"}]}' "items[0].price: missing"
bad_receipt wrong-type '{"items": [{"name": "Chleb", "price": 3.5, "rate": "A"}]}' \
  'items[0].price: must be a text such as "3.50", not number'
bad_receipt three-decimals '{"items": [{"name": "Chleb", "price": "3.505", "rate": "A"}]}' \
  '"3.505" is not an amount with at most two decimals'
bad_receipt huge-quantity '{"items": [{"name": "Chleb", "quantity": "10000000000000", "price": "1", "rate": "A"}]}' \
  '"10000000000000" is not a quantity with at most eight decimals'
bad_receipt not-json '{"items": [' "not JSON"
bad_receipt rate '{"items": [{"name": "Chleb", "price": "1", "rate": "X"}]}' "not a VAT rate letter"
bad_receipt unknown '{"items": [{"name": "Chleb", "prise": "1", "rate": "A"}]}' "items[0].prise: unknown field"
bad_receipt duplicate-key '{"items": [{"name": "Chleb", "price": "3.50", "price": "4.00", "rate": "A"}]}' \
  "items[0].price: given twice"
bad_receipt duplicate-section '{"items": [{"name": "A", "price": "1", "rate": "A"}], "footer": "a", "footer": "b"}' \
  "footer: given twice"
bad_receipt two-discounts '{"items": [{"name": "A", "price": "5", "rate": "A"}], "discount": {"percent": "10", "amount": "1"}}' \
  "discount: give either percent or amount"
bad_receipt discount-above-total '{"items": [{"name": "A", "price": "5", "rate": "A"}], "discount": {"amount": "5"}}' \
  "discount: leaves nothing to pay"
bad_receipt short-payment '{"items": [{"name": "A", "price": "5", "rate": "A"}], "payments": [{"form": "cash", "amount": "4.99"}]}' \
  "add up to 4.99, less than the 5.00 to pay"

# --- Questions ---------------------------------------------------------------
at status
check "status" has "online:                yes"
at --json status
check "status --json" has '"online":true'
at version
check "version: driver and printer" sh -c 'printf "%s" "$0" | grep -q "TAVOLK DLL 1.400" && printf "%s" "$0" | grep -q "TAVO SIM, firmware 1.0.0"' "$out"
tavo version
check "version without a printer: the driver's" has "driver:  TAVOLK DLL 1.400"
at totals
booked=$(control totals | sed -n 's/^receipt=\([0-9]*\) .*/\1/p')
check "totals" has "receipt totals: $((booked / 100)).$(printf '%02d' $((booked % 100)))"
check "totals: the unique number" has "unique number:  TVS0000000001"
control "fail-next 1013 #d" >/dev/null
at cash out 1.00
at error
check "error: the printer's last error in Polish" has "error 1013: Błąd  stanu kasy"
at display "Zażółć gęślą jaźń"
check "display" is 0
check "display: the text on the printer" sh -c "printf 'paper 3\n' | socat - TCP:127.0.0.1:$TAVO_SIM_CONTROL_PORT | grep -q 'Zażółć gęślą jaźń'"

# --- Failures ------------------------------------------------------------------
tavo --tcp 127.0.0.1:1 status
check "no connection: exit 5" is 5
control "silent on" >/dev/null
logged timeout --timeout 300 status
check "silent printer: exit 5" is 5
control "silent off" >/dev/null
tavo status
check "no connection option: exit 2" is 2
tavo --tcp 127.0.0.1:1 frobnicate
check "unknown subcommand: exit 2" is 2
# Usage errors as JSON under --json, whatever is wrong.
for args in "--json --tcp 127.0.0.1:1 frobnicate" "--json receipt" "--json log explain" \
  "--json --tcp 127.0.0.1:99999 status" "--json status"; do
  # shellcheck disable=SC2086
  tavo $args
  check "usage error as JSON: tavo $args" sh -c '[ "$0" = 2 ] && printf "%s" "$1" | python3 -c "
import json, sys
answer = json.load(sys.stdin)
assert answer[\"ok\"] is False and answer[\"outcome\"] == \"usage\" and answer[\"exitCode\"] == 2"' "$rc" "$out"
done
tavo --json receipt
check "usage error as JSON: the command named" has '"command":"receipt"'
# A host name is looked up by the tool: the library takes dotted addresses.
tavo --tcp "localhost:$TAVO_SIM_PORT" status
check "--tcp localhost: connects" sh -c '[ "$0" = 0 ] && printf "%s" "$1" | grep -q "online:                yes"' "$rc" "$out"
tavo --tcp "no-such-host.invalid:$TAVO_SIM_PORT" status
check "--tcp with an unknown name: no connection, said why" \
  sh -c '[ "$0" = 5 ] && printf "%s" "$1" | grep -qF "no IPv4 address for no-such-host.invalid"' "$rc" "$out"
tavo --serial /dev/serial/by-id/usb-FTDI_FT232R_A900 status
check "--serial too long for the library: usage error" \
  sh -c '[ "$0" = 2 ] && printf "%s" "$1" | grep -qF "at most 11 characters"' "$rc" "$out"
at logo check missing.bmp 1
check "logo check of a missing file: exit 2, says so" \
  sh -c '[ "$0" = 2 ] && printf "%s" "$1" | grep -qF "missing.bmp: no such file"' "$rc" "$out"
for sub in "" status version totals error selftest receipt verify cancel "report daily" \
  "report periodic" "cash in" "cash out" display "logo upload" "logo check" raw "edoc read" \
  "edoc db" "log explain"; do
  # shellcheck disable=SC2086
  tavo $sub --help
  check "help: tavo $sub --help" sh -c '[ "$0" = 0 ] && printf "%s" "$1" | grep -q "Usage"' "$rc" "$out"
done

# --- Bad checksum: a frame of the receipt opening with a wrong checksum --------
logged checksum raw "$(printf '0;1;0;1;0$hKasa 1\r\rzz')" --no-answer
check "bad checksum: the printer refuses with 1032" has "error 1032"

# --- The explainer on the logs recorded above ---------------------------------
explain receipt
check "explain receipt: item line by name" has 'code 201 RECEIPT_LINE'
check "explain receipt: item fields" has 'name "Chleb żytni"'
check "explain receipt: price and value" has 'price "3.50", value "7"'
check "explain receipt: closing" has 'code 202 RECEIPT_END'
check "explain receipt: status bytes" has "DLE status: online, paper ok, no printer error"
check "explain receipt: totals answer read" has "answer read by 9 RECEIPT_TOTALS_READ"
check "explain receipt: summary" has "receipt opened"
# The closing's 10% discount: the total is what the printer booked.
check "explain receipt: summary total" has \
  "2 items worth 14.49, closed with 202 RECEIPT_END and total 13.04: booked (the printer's totals grew from 0.00 to 13.04, by its 13.04)"
check "explain receipt: no refusals" has "no refusals"
check "explain receipt: no failed amount check" has "no failed amount check"
check "explain receipt: UTF-8" sh -c 'printf "%s" "$0" | iconv -f UTF-8 -t UTF-8 >/dev/null' "$out"
file=$(ls "$work/receipt"/*.txt | head -1)
if [ -n "$emulator" ]; then file=$(winepath -w "$file"); fi
tavo --json log explain "$file"
check "explain --json: the document's verdict" sh -c '[ "$0" = 0 ] && printf "%s" "$1" | python3 -c "
import json, sys
answer = json.load(sys.stdin)
document = answer[\"summary\"][\"documents\"][0]
assert answer[\"ok\"] and document[\"verdict\"] == \"booked\" and document[\"booked\"] == \"13.04\""' "$rc" "$out"
explain amount-check
check "explain amount check: the library's message" has "MSG Błąd porównania kwoty"
check "explain amount check: flagged" has "AMOUNT CHECK FAILED: the printer's totals did not grow"
check "explain amount check: summary of the document" has \
  "and total 13.04: A DIFFERENT AMOUNT was booked (the printer's totals moved from 13.04 to 26.09, by 13.05, not by its 13.04); the library: Błąd porównania kwoty"
check "explain amount check: listed" has "amount check failed: "
check "explain amount check: UTF-8" sh -c 'printf "%s" "$0" | iconv -f UTF-8 -t UTF-8 >/dev/null' "$out"
explain refusal
check "explain refusal: ENQ refused" has "REFUSED: the printer did not execute 201 RECEIPT_LINE"
check "explain refusal: Polish message" has "printer error 16: Błąd  nazwy towaru"
check "explain refusal: summary of the document" has \
  "201 RECEIPT_LINE refused (error 16 Błąd  nazwy towaru), cancelled: not booked (it was cancelled)"
check "explain refusal: listed once" test "$(printf '%s\n' "$out" | grep -c '^refused: ')" = 1
check "explain refusal: cancelled" has "code 203 RECEIPT_CANCEL"
explain timeout
check "explain time-out" has "time-out: no answer to DLE"
check "explain time-out: summary" has "1 time-out"
explain checksum
check "explain checksum: flagged" has "WRONG CHECKSUM"
check "explain checksum: recognised" has "code 200 RECEIPT_BEGIN"
# The extended status, which a till's own program may ask for (the tool does
# not): the virtual printer's answer, in a log line as the library writes it.
mkdir -p "$work/extended"
answer=$(printf '\032' | socat -t 2 - "TCP:127.0.0.1:$TAVO_SIM_PORT" | sed 's/\x1b/<ESC>/g')
printf '[2024-03-04 10:00:00:000]PC -> <1A>\n[2024-03-04 10:00:00:020]PC <- %s\n' "$answer" \
  >"$work/extended/log.txt"
explain extended
check "explain extended status: asked" has '0x1A: the extended status (answer "@s")'
check "explain extended status: read" has "extended status read by 31 EXT_STATUS_READ: "
check "explain extended status: online bit" has "byte1Bit7=1"
# Every answer is read whole, whatever the clock does between its bytes:
# the explainer once cut one in some thousands short when the millisecond
# changed in the middle.
mkdir -p "$work/many"
pair=$(printf '[2024-03-04 10:00:00:000]PC -> <1A>\n[2024-03-04 10:00:00:020]PC <- %s' \
  '<ESC>P1@s0;0;0;80000001<ESC>\')
yes "$pair" | head -n 20000 >"$work/many/log.txt"
explain many
check "explain: 10,000 extended status answers read whole" \
  test "$(printf '%s\n' "$out" | grep -c 'byte1Bit7=1')" = 10000

if [ "$main_only" = 0 ]; then
  at report daily
  check "report daily" has "daily report printed"
  day=$(date +%Y-%m-%d)
  at report periodic 2000-01-01 "$day"
  check "report periodic by dates" is 0
  at report periodic 1 1 --summary
  check "report periodic by numbers" is 0
  at report periodic 2030-01-01 2020-01-01
  check "report periodic backwards: refused" is 3
  at cash in 100.00
  check "cash in" has "paid in: 100.00"
  at cash out 50.5
  check "cash out" has "taken out: 50.50"
  at cash in 1.234
  check "cash in: bad amount is a usage error" is 2
  python3 - <<'PY'
import struct
w, h = 16, 8
rows = b"".join(bytes([0x0F, 0xF0, 0, 0]) for _ in range(h))
header = struct.pack("<2sIHHI", b"BM", 62 + len(rows), 0, 0, 62)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(rows), 0, 0, 2, 0)
open("logo.bmp", "wb").write(header + info + b"\x00\x00\x00\x00\xff\xff\xff\x00" + rows)
open("broken.bmp", "wb").write(b"BM not a bitmap")
PY
  at logo check logo.bmp 3
  check "logo check before the upload: differs, exit 1" is 1
  at logo upload logo.bmp 3
  check "logo upload confirmed" has "confirmed by the printer"
  at logo check logo.bmp 3
  check "logo check after the upload: the same" has "is the same"
  at logo upload broken.bmp 3
  check "logo upload of a broken bitmap: exit 2" is 2
  at raw '#v'
  check "raw query: the answer" has "answer: <ESC>P1#RTAVO SIM;1.0.0<ESC>"
  at --json raw '#v'
  check "raw --json" has '"answer":"<ESC>P1#RTAVO SIM;1.0.0<ESC>"'
  at selftest
  check "selftest" has "self-test page printed"
  at edoc db 0 0 0
  check "edoc db" has "result code"
  at edoc read 1 1 0 100
  check "edoc read of the first receipt's copy" is 0
  check "edoc read: status shown" has "status "
  at --json edoc read 1 1 0 100
  check "edoc read --json: the text with JSON escapes, as the printer keeps it" sh -c '[ "$0" = 0 ] && printf "%s" "$1" | python3 -c "
import json, sys
text = json.load(sys.stdin)[\"data\"]
assert \"\\n\" in text and \"<LF>\" not in text and \"PARAGON FISKALNY\" in text, text"' "$rc" "$out"

  # Plain files only, of a bounded size: a named pipe, a device or a folder
  # gets a clear error at once, never a hang or a huge allocation.
  mkfifo pipe
  mkdir -p folder
  truncate -s 65M huge.txt
  truncate -s 2M huge.json
  for file in pipe /dev/zero folder; do
    out=$(timeout 20 "$tavo_exe" receipt "$file" 2>&1)
    rc=$?
    check "receipt from $file: refused at once" sh -c '[ "$0" = 2 ] && printf "%s" "$1" | grep -qE "not a plain file|a folder, not a file"' "$rc" "$out"
    out=$(timeout 20 "$tavo_exe" log explain "$file" 2>&1)
    rc=$?
    check "log explain of $file: refused at once" sh -c '[ "$0" = 2 ] && printf "%s" "$1" | grep -qE "not a plain file|a folder, not a file"' "$rc" "$out"
  done
  tavo log explain huge.txt
  check "log explain of a file over 64 MiB: refused" \
    sh -c '[ "$0" = 2 ] && printf "%s" "$1" | grep -qF "more than the 64 MiB"' "$rc" "$out"
  tavo receipt huge.json
  check "receipt file over 1 MiB: refused" \
    sh -c '[ "$0" = 2 ] && printf "%s" "$1" | grep -qF "more than the 1 MiB"' "$rc" "$out"
fi

finish
