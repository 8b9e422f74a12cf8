#!/bin/sh
# Runs a command with tavo-line, the line that can be cut, in front of the
# virtual printer that tests/support/with-sim.sh started.
#
#   with-line.sh LINE_EXE [--com COMn] -- CMD [ARGS...]
#
# Over TCP (TAVO_SIM_PORT set) the line listens on a port of its own and
# the script exports TAVO_LINE_PORT; over a pseudo-terminal
# (TAVO_SIM_SERIAL_DEVICE set) it makes one for the library and exports
# TAVO_LINE_SERIAL_DEVICE and TAVO_LINE_SERIAL_PORT (the device without
# /dev/). TAVO_LINE_CONTROL_PORT is the line's control channel. With --com,
# for a Windows program under Wine, the COM port is linked to the line's
# device (tests/serial/wine-com-port.sh) and is TAVO_LINE_SERIAL_PORT.
# The line stops when CMD ends; the script exits with CMD's status.
set -u

if [ "$#" -lt 3 ]; then
  echo "usage: with-line.sh LINE_EXE [--com COMn] -- CMD [ARGS...]" >&2
  exit 2
fi
line_exe=$1
shift
com=""
if [ "$1" = "--com" ]; then
  com=$2
  shift 2
fi
if [ "$1" != "--" ]; then
  echo "with-line.sh: missing -- CMD" >&2
  exit 2
fi
shift

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/with-line.XXXXXX") || exit 2
line_out="$work_dir/stdout"
line_pid=""
stop_line() {
  if [ -n "$line_pid" ]; then
    kill "$line_pid" 2>/dev/null
    wait "$line_pid" 2>/dev/null
  fi
  rm -rf "$work_dir"
}
trap 'stop_line' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -n "${TAVO_SIM_SERIAL_DEVICE:-}" ]; then
  link=serial
  start_line() { exec "$line_exe" --pty-to "$TAVO_SIM_SERIAL_DEVICE" --control 0; }
else
  link=tcp
  start_line() { exec "$line_exe" --tcp-to "$TAVO_SIM_PORT" --control 0; }
fi
: >"$line_out"
start_line >"$line_out" &
line_pid=$!

address=""
control_port=""
tries=0
while [ "$tries" -lt 200 ]; do
  if [ "$link" = serial ]; then
    address=$(sed -n 's/^serial on \(\/dev\/.*\)$/\1/p' "$line_out")
  else
    address=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$line_out")
  fi
  control_port=$(sed -n 's/^control on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$line_out")
  if [ -n "$address" ] && [ -n "$control_port" ]; then break; fi
  if ! kill -0 "$line_pid" 2>/dev/null; then break; fi
  sleep 0.05
  tries=$((tries + 1))
done
if [ -z "$address" ] || [ -z "$control_port" ]; then
  echo "with-line.sh: the line $line_exe did not start" >&2
  exit 2
fi

TAVO_LINE_CONTROL_PORT=$control_port
export TAVO_LINE_CONTROL_PORT
if [ "$link" = serial ]; then
  TAVO_LINE_SERIAL_DEVICE=$address
  TAVO_LINE_SERIAL_PORT=${address#/dev/}
  export TAVO_LINE_SERIAL_DEVICE TAVO_LINE_SERIAL_PORT
  if [ -n "$com" ]; then
    TAVO_LINE_SERIAL_PORT=$com
    "$(dirname "$0")/../serial/wine-com-port.sh" --link "$com=$address" -- "$@"
    exit $?
  fi
else
  TAVO_LINE_PORT=$address
  export TAVO_LINE_PORT
fi

"$@"
exit $?
