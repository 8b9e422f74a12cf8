#!/bin/sh
# docs/errors.md must be what the generator prints from the library's
# message table, its notes and tavo.h, and the generator must refuse a
# header that takes away a code its notes name, its reasons or a reason's
# comment, or gives two reasons one number.
#   check-error-reference.sh GENERATOR SOURCE_DIR PYTHON3
# The generator reads the header's model: the committed
# tools/shared/header_model.json for tavo.h, and for a broken header the
# one bindings/generate.py --model makes of it, as it made the committed one.
set -u
generator=$1
source=$2
python=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tavo-errors.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failed=0

if ! "$generator" "$source/tools/shared/header_model.json" >"$work/errors.md"; then
  echo "FAIL: the generator refused the model of tavo.h"
  exit 1
fi
if ! diff -u "$source/docs/errors.md" "$work/errors.md"; then
  echo "FAIL: docs/errors.md is not what the error table, its notes and tavo.h give;"
  echo "      write it again with: cmake --build BUILD --target error_reference"
  failed=1
fi

# Each broken header must be refused with a message that names the fault.
refuses() {
  what=$1
  script=$2
  expected=$3
  sed "$script" "$source/include/tavo.h" >"$work/tavo.h"
  if ! "$python" "$source/bindings/generate.py" --model "$work/tavo.h" >"$work/model.json" \
    2>"$work/errors"; then
    echo "FAIL: no model of a header with $what:"
    cat "$work/errors"
    failed=1
  elif "$generator" "$work/model.json" >/dev/null 2>"$work/errors"; then
    echo "FAIL: the generator took a header with $what"
    failed=1
  elif ! grep -qF "$expected" "$work/errors"; then
    echo "FAIL: for a header with $what the generator said:"
    cat "$work/errors"
    failed=1
  fi
}
refuses "no code the advice on 1002 names" '/^#define TAVO_CODE_RECEIPT_CANCEL /d' \
  "error 1002 names TAVO_CODE_RECEIPT_CANCEL, which tavo.h does not define"
refuses "no code the introduction names" '/^#define TAVO_CODE_ERROR_READ /d' \
  "the introduction names TAVO_CODE_ERROR_READ, which tavo.h does not define"
refuses "no reason" '/^#define TAVO_REASON_/d' "tavo.h defines no TAVO_REASON_* constant"
refuses "a reason without its comment" '/tavo_init was never called: there is no device/d' \
  "TAVO_REASON_NO_DEVICE (1) has no comment above its #define"
refuses "two reasons of one number" \
  's/^#define TAVO_REASON_NO_CONNECTION 2$/#define TAVO_REASON_NO_CONNECTION 1/' \
  "TAVO_REASON_NO_CONNECTION (1) shares its number with another reason"

[ "$failed" = 0 ] && echo "docs/errors.md is up to date"
exit "$failed"
