#!/bin/sh
# docs/codes.md must be what the generator prints from the code table and
# tavo.h, and the generator must refuse a code that lacks its description
# or whose record disagrees with its row.
#   check-code-reference.sh GENERATOR SOURCE_DIR PYTHON3
# The generator reads the header's model: the committed
# tools/shared/header_model.json for tavo.h, and for a broken header the
# one bindings/generate.py --model makes of it, as it made the committed one.
set -u
generator=$1
source=$2
python=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tavo-codes.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failed=0

if ! "$generator" "$source/tools/shared/header_model.json" >"$work/codes.md"; then
  echo "FAIL: the generator refused the model of tavo.h"
  exit 1
fi
if ! diff -u "$source/docs/codes.md" "$work/codes.md"; then
  echo "FAIL: docs/codes.md is not what the code table and tavo.h give;"
  echo "      write it again with: cmake --build BUILD --target code_reference"
  failed=1
fi

# Each broken header must be refused with a message that names the code.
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
refuses "a code without description" '/^\/\*\* Open a fiscal receipt and print/d' \
  "TAVO_CODE_RECEIPT_BEGIN (200) has no /** description */"
refuses "a code without #define" '/^#define TAVO_CODE_RECEIPT_LINE /d' "code 201 has no name"
refuses "a record its row contradicts" 's|^\(#define TAVO_CODE_RECEIPT_END 202 .*\); ReceiptEnd \*/|\1; no record */|' \
  "TAVO_CODE_RECEIPT_END (202): tavo.h says \"no record\""
refuses "an answer code that reads nothing" 's|(answer: code 7)|(answer: code 8)|' \
  "TAVO_CODE_VERSION_REQUEST (6): its answer code 8"

[ "$failed" = 0 ] && echo "docs/codes.md is up to date"
exit "$failed"
