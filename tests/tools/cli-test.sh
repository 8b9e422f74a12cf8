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
for sub in "" status version totals error selftest receipt "report daily" "report periodic" \
  "cash in" "cash out" display "logo upload" "logo check" raw "edoc read" "edoc db" "log explain"; do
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
check "explain receipt: summary total" has "2 items worth 14.49, closed with total 13.04"
check "explain receipt: no refusals" has "no refusals"
check "explain receipt: no failed amount check" has "no failed amount check"
check "explain receipt: UTF-8" sh -c 'printf "%s" "$0" | iconv -f UTF-8 -t UTF-8 >/dev/null' "$out"
explain amount-check
check "explain amount check: the library's message" has "MSG Błąd porównania kwoty"
check "explain amount check: flagged" has "AMOUNT CHECK FAILED: the printer's totals did not grow"
check "explain amount check: summary of the document" has \
  "closed with total 13.04, AMOUNT CHECK FAILED: Błąd porównania kwoty"
check "explain amount check: listed" has "amount check failed: "
check "explain amount check: UTF-8" sh -c 'printf "%s" "$0" | iconv -f UTF-8 -t UTF-8 >/dev/null' "$out"
explain refusal
check "explain refusal: ENQ refused" has "REFUSED: the printer did not execute 201 RECEIPT_LINE"
check "explain refusal: Polish message" has "printer error 16: Błąd  nazwy towaru"
check "explain refusal: summary of the document" has "cancelled after 201 RECEIPT_LINE was refused: error 16"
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
fi

finish
