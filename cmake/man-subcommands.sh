#!/bin/sh
# Writes a help2man include file with a COMMANDS section: the --help of
# every subcommand of PROGRAM (found in its own help's "Subcommands:"
# list, to every depth), as the program prints it, without the exit codes
# that the page's description already gives.
#   man-subcommands.sh PROGRAM OUTPUT
set -eu
program=$1
output=$2

# subcommands WORDS...: the names listed under "Subcommands:" in the help
# of PROGRAM WORDS.
subcommands() {
  "$program" "$@" --help | sed -n '/^Subcommands:$/,/^$/{s/^  \([a-z][a-z-]*\) .*/\1/p}'
}

# roff TEXT: the text as lines that troff prints as they are.
roff() {
  sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
}

# section WORDS...: the help of PROGRAM WORDS, then of its subcommands.
section() {
  names=$(subcommands "$@")
  if [ -z "$names" ]; then
    echo ".SS \"$(basename "$program") $*\""
    echo ".nf"
    "$program" "$@" --help | sed '/^Exit codes:/,$d' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' | roff
    echo ".fi"
  fi
  for name in $names; do
    section "$@" "$name"
  done
}

{
  echo "[COMMANDS]"
  for name in $(subcommands); do
    section "$name"
  done
} >"$output"
