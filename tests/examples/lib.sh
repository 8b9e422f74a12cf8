# Sourced by the example tests. Each test runs one example program, natively
# or as "wine PROGRAM.exe", against the virtual printer that
# tests/support/with-sim.sh started, and checks the program's exit status
# and output and what the printer booked and printed, through the printer's
# control channel ($TAVO_SIM_CONTROL_PORT).
#
#   TEST.sh [EMULATOR] EXAMPLE
#
# Each test runs in a fresh folder of its own, removed at the end, so that
# the files an example writes (state, logo, copies) start from nothing.

set -u
export LC_ALL=C

example=("$@")
[ "${#example[@]}" -gt 0 ] || { echo "usage: $0 [EMULATOR] EXAMPLE" >&2; exit 2; }
[ -n "${TAVO_SIM_CONTROL_PORT:-}" ] || { echo "$0: run it through with-sim.sh" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tavo-example.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

fail() {
  echo "FAIL: $*"
  exit 1
}

# A heading for each case, so that a failure's output says where it was.
case_() {
  echo
  echo "== $*"
}

# The one-line reply to a control command.
control() {
  local reply
  exec 3<>"/dev/tcp/127.0.0.1/$TAVO_SIM_CONTROL_PORT" || fail "no control channel"
  printf '%s\n' "$1" >&3
  IFS= read -r reply <&3
  exec 3>&-
  printf '%s\n' "$reply"
}

expect_control() {
  local reply
  reply=$(control "$1")
  [ "$reply" = "$2" ] || fail "control '$1' replied '$reply', expected '$2'"
}

# Each word "key=value" must be in the reply to the control command.
expect_control_has() {
  local command=$1 reply word
  shift
  reply=" $(control "$command") "
  for word in "$@"; do
    case "$reply" in
      *" $word "*) ;;
      *) fail "control '$command' replied '$reply', without $word" ;;
    esac
  done
}

# Runs the example with the arguments, shows what it said, and checks its
# exit status; the output, without the CRs of a Windows program, stays in
# $output.
run_example() {
  local expected=$1 status
  shift
  echo "\$ ${example[*]##*/} $*"
  output=$("${example[@]}" "$@" 2>&1)
  status=$?
  output=${output//$'\r'/}
  printf '%s\n' "$output" | sed 's/^/  | /'
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}

expect_output() {
  local text
  for text in "$@"; do
    grep -qF -- "$text" <<<"$output" || fail "the output lacks: $text"
  done
}

# Whole lines of the output.
expect_line() {
  local line
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$output" || fail "the output lacks the line: $line"
  done
}

expect_no_line() {
  local line
  for line in "$@"; do
    if grep -qxF -- "$line" <<<"$output"; then fail "the output has the line: $line"; fi
  done
}

expect_no_output() {
  local text
  for text in "$@"; do
    if grep -qF -- "$text" <<<"$output"; then fail "the output has: $text"; fi
  done
}

# The number of paper lines printed so far; paper_since N gives the lines
# printed after the first N, one per line.
paper_mark() {
  control printed | sed 's/^printed=//'
}

paper_since() {
  local now
  now=$(paper_mark)
  [ "$now" -gt "$1" ] || return 0
  control "paper $((now - $1))" | sed 's/\\n/\n/g; s/\\\\/\\/g'
}

expect_paper() {
  local paper=$1 line
  shift
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$paper" || fail "not on the paper: '$line'"
  done
}

# The number of bytes the printer's answer to a frame has: the frame is
# sent to its port (TCP, or the pseudo-terminal) as the library sends it.
answer_length() {
  local frame=$1 answer
  if [ -n "${TAVO_SIM_SERIAL_DEVICE:-}" ]; then
    exec 4<>"$TAVO_SIM_SERIAL_DEVICE" || fail "cannot open $TAVO_SIM_SERIAL_DEVICE"
  else
    exec 4<>"/dev/tcp/127.0.0.1/$TAVO_SIM_PORT" || fail "no printer port"
  fi
  printf '\033P%s\033\\' "$frame" >&4
  IFS= read -r -t 10 -d '\' answer <&4 || fail "no answer to $frame"
  exec 4>&-
  echo $((${#answer} + 1))
}
