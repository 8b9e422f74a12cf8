#!/bin/sh
# The installed man pages, as `man -l` shows them: tavo(1) and tavo-sim(1)
# with their names, the options of the programs' own --help (and of
# tavo's subcommands) and the version, rendered without a warning from man
# or groff.
#   man-pages.sh MAN_DIR VERSION WORK_DIR
set -u
man_dir=$1
version=$2
work=$3
failed=0
mkdir -p "$work"

fail() {
  echo "FAIL: $*"
  failed=1
}

# check PAGE NAME_LINE TEXT...: the page renders, has NAME_LINE and every TEXT.
check() {
  page=$1
  name_line=$2
  shift 2
  out=$work/$page.txt
  MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$man_dir/$page.1.gz" >"$out" 2>"$work/$page.err"
  status=$?
  [ "$status" = 0 ] || fail "man -l $page.1.gz exited with $status"
  [ -s "$work/$page.err" ] && fail "man -l $page.1.gz complained: $(cat "$work/$page.err")"
  grep -qxF "       $name_line" "$out" || fail "$page(1) has no NAME line '$name_line'"
  grep -qE "^$page $version +" "$out" || fail "$page(1) does not give version $version"
  for text in "$@"; do
    grep -qF -- "$text" "$out" || fail "$page(1) lacks '$text'"
  done
  [ "$failed" = 0 ] && echo "$page(1) renders: $(wc -l <"$out") lines"
}

# tavo's page also has every subcommand's help, letters of Polish included.
check tavo "tavo - the fiscal printer from the command line" \
  "--version" "--tcp" "--serial" "--json" "Exit codes" "tavo receipt [OPTIONS] FILE" \
  '"name": "Masło"' "tavo report periodic [OPTIONS] FROM TO" "tavo log explain [OPTIONS] FILE"
check tavo-sim "tavo-sim - a virtual fiscal printer for development and tests" \
  "--tcp PORT" "--pty" "--control PORT" "--fail-next ERRNO" "set-totals"
exit "$failed"
