#!/usr/bin/env bash
# What became of a receipt, as `tavo receipt`, `tavo verify` and the log
# explainer tell it, compared with the virtual printer's own record of what
# it booked (its totals, its state): across every point where the line can
# drop, a printer that stays silent, the tool killed at each phase of its
# state file, receipts whose amounts the tool computes itself, and verified
# invoices in the explainer. Wrong verdicts allowed: none; "unknown" only
# where the printer could really not be asked.
#   cli-outcomes.sh [--quick] WORK_DIR TAVO INVOICE_PRINT [EMULATOR]
# Runs beside a virtual printer (tests/support/with-sim.sh). With --quick
# (the Windows build under Wine) a few drop points stand for the table.
set -u
quick=0
if [ "${1:-}" = "--quick" ]; then quick=1; shift; fi
work=$1
tavo_exe=$2
invoice_exe=$3
emulator=${4:-}
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=cli-checks.sh
source "$tests/cli-checks.sh"

at() { tavo --tcp "127.0.0.1:$TAVO_SIM_PORT" "$@"; }
# A folder or file as the program takes it: Windows takes its own form (Z:\...).
host_path() { if [ -n "$emulator" ]; then winepath -w "$1"; else printf '%s' "$1"; fi; }
# A member of the JSON object in $out ("" when missing).
field() {
  printf '%s' "$out" | python3 -c 'import json, sys
value = json.load(sys.stdin).get(sys.argv[1], "")
print("" if value is None else value)' "$1"
}
receipts() { control totals | sed -n 's/^receipt=\([0-9-]*\) .*/\1/p'; }
open_document() { control state | sed -n 's/^document=\([a-z]*\) .*/\1/p'; }
# The printer's truth about the receipt just tried, from its totals.
truth() {  # BEFORE AMOUNT
  local now
  now=$(receipts)
  if [ "$now" = "$(($1 + $2))" ]; then echo booked
  elif [ "$now" = "$1" ]; then echo not-booked
  else echo different; fi
}
fresh() {  # the printer as after power-on, with totals that are not 0
  control reset >/dev/null
  control "set-totals 500000 0" >/dev/null
}
# The explainer's verdict on the first document of the log in folder $1.
explained_verdict() {
  local file
  file=$(ls "$1"/*.txt 2>/dev/null | head -1)
  [ -n "$file" ] || { echo none; return; }
  tavo --json log explain "$(host_path "$file")"
  printf '%s' "$out" | python3 -c 'import json, sys
documents = json.load(sys.stdin)["summary"]["documents"]
print(documents[0]["verdict"] if documents else "none")'
}

cat >sale.json <<'JSON'
{"items": [{"name": "Chleb", "quantity": "2", "price": "3.50", "rate": "A"},
           {"name": "Masło", "price": "7.49", "rate": "B"},
           {"name": "Mleko", "price": "2.99", "rate": "A"}],
 "payments": [{"form": "cash", "amount": "20.00"}]}
JSON
amount=1748

# --- The line drops at every point of the exchange --------------------------
# A probe run's log says where the answers are; each case cuts the line
# there, once. The tool connects again itself: it cancels a receipt whose
# closing it never sent and asks the printer (code 215) about one it sent.
fresh
rm -rf probe && mkdir probe
at --log "$(host_path "$work/probe")" receipt sale.json
check "probe receipt booked" is 0
points=$(python3 "$tests/answer_offsets.py" probe/*.txt)
if [ "$quick" = 1 ]; then
  # Every fourth point, and every point from the closing's status on.
  points=$(printf '%s\n' "$points" | awk -v count="$(printf '%s\n' "$points" | wc -l)" \
    'NR % 4 == 2 || NR > count - 6')
fi
for n in $points; do
  fresh
  before=$(receipts)
  control "drop-after $n" >/dev/null
  rm -rf "drop-$n" && mkdir "drop-$n"
  rm -f "state-$n.json"
  at --json --log "$(host_path "$work/drop-$n")" receipt --state "state-$n.json" sale.json
  rc_receipt=$rc
  verdict=$(field verdict)
  control "drop-after off" >/dev/null
  real=$(truth "$before" "$amount")
  case "$real" in
    booked) check "drop $n: receipt booked (exit 0)" test "$rc_receipt/$verdict" = 0/booked ;;
    not-booked)
      check "drop $n: receipt not booked (exit $rc_receipt)" \
        sh -c '[ "$1" = not-booked ] && case "$0" in 1|3|5) true;; *) false;; esac' "$rc_receipt" "$verdict"
      check "drop $n: the receipt was cancelled" test "$(open_document)" = none ;;
    *) check "drop $n: the printer booked another amount ($real)" false ;;
  esac
  # tavo verify: first as the tool left the file, then as the file was when
  # the closing went out (a crash right after it), asking the printer.
  at --json verify "state-$n.json"
  check "drop $n: verify as recorded" test "$(field verdict)" = "$real"
  if python3 - "state-$n.json" <<'PY'
import json, sys
path = sys.argv[1]
state = json.load(open(path))
if not state.get("verification", {}).get("expectedTotal"):
    sys.exit(1)
state["phase"] = "closing"
state.pop("outcome", None)
json.dump(state, open(path, "w"))
PY
  then
    at --json verify "state-$n.json"
    check "drop $n: verify asking the printer" test "$(field verdict)" = "$real"
  fi
  # Unknown where the log lacks the printer's word; no document where the
  # opening never went out.
  explained=$(explained_verdict "drop-$n")
  check "drop $n: the explainer says $explained of a $real receipt" \
    sh -c '[ "$0" = "$1" ] || [ "$0" = unknown ] || [ "$0/$1" = none/not-booked ]' "$explained" "$real"
done

# --- A printer that answers nothing: nothing is sent, nothing booked --------
fresh
before=$(receipts)
control "silent on" >/dev/null
rm -f silent.json
at --json --timeout 300 receipt --state silent.json sale.json
check "silent printer: receipt exit 5" is 5
check "silent printer: not booked" test "$(field verdict)" = not-booked
at --json --timeout 300 verify silent.json
check "silent printer: verify not booked without asking (exit 7)" \
  test "$rc/$(field verdict)" = 7/not-booked
control "silent off" >/dev/null
check "silent printer: nothing booked" test "$(truth "$before" "$amount")" = not-booked

# --- The tool killed at each phase of its state file -------------------------
# Every answer comes late, so that the tool is caught in the phase the file
# names; whatever it had sent, verify tells what the printer did.
killed_at() {  # PHASE: runs a receipt and kills it once the state file reaches PHASE
  rm -f "killed-$1.json"
  control "answer-delay 150" >/dev/null
  if [ -n "$emulator" ]; then
    "$emulator" "$tavo_exe" --tcp "127.0.0.1:$TAVO_SIM_PORT" receipt --state "killed-$1.json" \
      sale.json >/dev/null 2>&1 &
  else
    "$tavo_exe" --tcp "127.0.0.1:$TAVO_SIM_PORT" receipt --state "killed-$1.json" sale.json \
      >/dev/null 2>&1 &
  fi
  local pid=$! tries=0
  while ! grep -q "\"phase\": \"$1\"" "killed-$1.json" 2>/dev/null && [ "$tries" -lt 600 ]; do
    sleep 0.02
    tries=$((tries + 1))
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -n "$emulator" ] && sleep 1  # the Windows process goes with its Wine server
  control "answer-delay 0" >/dev/null
}
for phase in opening items closing; do
  fresh
  before=$(receipts)
  killed_at "$phase"
  check "killed in phase $phase: the file names it" grep -q "\"phase\": \"$phase\"" "killed-$phase.json"
  sleep 0.5  # the printer has taken whatever was on its way
  real=$(truth "$before" "$amount")
  if [ "$phase" = closing ]; then
    # The printer cannot be asked: unknown, exit 6, and the file stays.
    control "silent on" >/dev/null
    at --json --timeout 300 verify "killed-$phase.json"
    check "killed in phase closing, printer silent: verify unknown (exit 6)" \
      test "$rc/$(field verdict)" = 6/unknown
    control "silent off" >/dev/null
    at --json receipt --state "killed-$phase.json" sale.json
    check "killed in phase closing: no new receipt on an unsettled state file" is 2
  fi
  at --json verify "killed-$phase.json"
  check "killed in phase $phase: verify says $(field verdict), the printer $real" \
    test "$(field verdict)" = "$real"
  case "$real" in
    booked) check "killed in phase $phase: booked is exit 0" is 0 ;;
    *) check "killed in phase $phase: not booked is exit 7" is 7 ;;
  esac
  if [ "$(open_document)" = receipt ]; then
    at receipt sale.json
    check "killed in phase $phase: the next receipt finds the open one" \
      sh -c '[ "$0" = 1 ] && printf "%s" "$1" | grep -qF "a receipt is open on the printer"' "$rc" "$out"
    at cancel
    check "killed in phase $phase: tavo cancel cancels it" \
      sh -c '[ "$0" = 0 ] && printf "%s" "$1" | grep -qF "the open receipt was cancelled"' "$rc" "$out"
  fi
  check "killed in phase $phase: nothing left open" test "$(open_document)" = none
done

# --- The tool's own arithmetic: its "booked X" is what the printer booked ----
# Values from price and quantity (half a grosz rounds up), per-cent and
# amount discounts and markups; the amounts expected are worked out here.
receipt_case() {  # NAME EXPECTED_GROSZE JSON
  printf '%s' "$3" >"case-$1.json"
  fresh
  local before
  before=$(receipts)
  at --json receipt "case-$1.json"
  local booked
  booked=$(field booked)
  check "receipt $1: booked $booked, exit $rc" test "$rc" = 0
  check "receipt $1: the printer's totals grew by $(( $(receipts) - before ))" \
    test "$(( $(receipts) - before ))" = "$2"
  check "receipt $1: the tool's booked amount is the printer's" \
    test "$booked" = "$(printf '%d.%02d' $(($2 / 100)) $(($2 % 100)))"
}
receipt_case half-grosz-up 500 \
  '{"items": [{"name": "Ser", "quantity": "1.5", "price": "3.33", "rate": "A"}]}'
receipt_case half-grosz-of-a-grosz 1 \
  '{"items": [{"name": "Cukierek", "quantity": "0.5", "price": "0.01", "rate": "B"}]}'
receipt_case per-cent-discount 763 \
  '{"items": [{"name": "Jabłka", "quantity": "2.5", "unit": "kg", "price": "1.99", "rate": "A"},
              {"name": "Chleb", "price": "3.50", "rate": "A"}],
    "discount": {"percent": "10"}}'
receipt_case per-cent-markup 1049 \
  '{"items": [{"name": "Usługa", "price": "9.99", "rate": "A"}],
    "discount": {"percent": "5", "kind": "markup"}}'
receipt_case per-cent-discount-of-half-a-grosz 3 \
  '{"items": [{"name": "Guma", "quantity": "4", "price": "0.01", "rate": "A"}],
    "discount": {"percent": "12.5"}}'
receipt_case amount-discount 850 \
  '{"items": [{"name": "Kawa", "quantity": "4", "price": "2.50", "rate": "A"}],
    "discount": {"amount": "1.50"}, "payments": [{"form": "cash", "amount": "10.00"}]}'
receipt_case amount-markup 1098 \
  '{"items": [{"name": "Kabel", "quantity": "3", "price": "3.33", "rate": "B"}],
    "discount": {"amount": "0.99", "kind": "markup"}}'

# --- Verified invoices in the explainer --------------------------------------
# Printed through the real library by a small till program; the explainer's
# verdict on its log against the printer's invoice totals.
invoices() { control totals | sed -n 's/^receipt=[0-9-]* invoice=\([0-9-]*\)$/\1/p'; }
invoice_case() {  # NAME KIND FAULT EXPECTED_VERDICT
  fresh
  [ -n "$3" ] && control "$3" >/dev/null
  rm -rf "invoice-$1" && mkdir "invoice-$1"
  local folder
  folder=$(host_path "$work/invoice-$1")
  $emulator "$invoice_exe" 127.0.0.1 "$TAVO_SIM_PORT" "$folder" "$2" >/dev/null 2>&1
  control "drop-after off" >/dev/null
  control "book-offset 0" >/dev/null
  local explained
  explained=$(explained_verdict "invoice-$1")
  check "invoice $1: the explainer says $explained (invoice totals $(invoices))" \
    test "$explained" = "$4"
}
invoice_case by-frames frames "" booked
# The printer closes the line right after the answer byte that reaches the
# drop-after count: after the closing's DLE answer (the fifth answer, after
# the start totals and the two status bytes of the opening and the
# closing's own DLE), the ENQ answer is lost.
closing_status=$(python3 "$tests/answer_offsets.py" --starts "$(ls "$work"/invoice-by-frames/*.txt | head -1)" |
  sed -n 5p)
invoice_case details-and-receipt-closing details "" booked
invoice_case whole whole "" booked
invoice_case another-amount frames "book-offset 1" different
invoice_case closing-refused frames 'fail-next 27 $e' not-booked
invoice_case whole-closing-refused whole 'fail-next 27 $e' not-booked
# The line drops in the closing's status: the log shows no verdict of the
# printer's, and the explainer says unknown; the printer did book it.
invoice_case dropped-after-closing frames "drop-after $closing_status" unknown
check "invoice dropped after its closing: booked all the same" test "$(invoices)" = 899

finish
