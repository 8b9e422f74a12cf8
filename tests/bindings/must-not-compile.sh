#!/bin/sh
# Passes when a compiler refuses a program, for the reason given.
#   must-not-compile.sh PATTERN -- COMPILER [ARGS...]
# The compiler must exit non-zero and print PATTERN (a fixed text): a
# program that fails for another reason, or compiles, fails the test.
set -u
pattern=$1
shift 2
output=$("$@" 2>&1)
status=$?
if [ "$status" = 0 ]; then
  printf '%s\n' "$output"
  echo "FAIL: it compiled"
  exit 1
fi
if ! printf '%s\n' "$output" | grep -qF -- "$pattern"; then
  printf '%s\n' "$output"
  echo "FAIL: refused, but not with: $pattern"
  exit 1
fi
echo "refused as it must be: $pattern"
