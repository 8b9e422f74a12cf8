#!/bin/sh
# Runs a command beside a virtual printer.
#
#   with-sim.sh [--serial] [--emulator PROGRAM] SIM_EXE [sim options] -- CMD [ARGS...]
#
# Starts SIM_EXE with --tcp 0 --control 0 and the given options, reads the
# two ports it prints, exports them as TAVO_SIM_PORT and
# TAVO_SIM_CONTROL_PORT, runs CMD (which may be "wine test.exe": Wine passes
# the variables through), stops the printer afterwards, also when CMD fails
# or the script is interrupted, and exits with CMD's status.
#
# With --emulator the printer runs as PROGRAM SIM_EXE ...: `--emulator wine`
# runs the Windows build's tavo-sim.exe.
#
# With --serial the printer sits on a pseudo-terminal (--pty) instead, and
# the script exports
#   TAVO_SIM_SERIAL_DEVICE  the device path, e.g. /dev/pts/4
#   TAVO_SIM_SERIAL_PORT    the port name the library opens: the path
#                           without /dev/ (pts/4), short enough for
#                           tavo_open_serial's nine characters
#   TAVO_SIM_CONTROL_PORT   the control channel's TCP port
# For a Windows test program, let CMD be tests/serial/wine-com-port.sh
# --sim-port COM5 -- wine PROGRAM.exe: it links COM5 to the device and sets
# TAVO_SIM_SERIAL_PORT.

set -u

link=tcp
if [ "${1:-}" = "--serial" ]; then
  link=serial
  shift
fi

emulator=""
if [ "${1:-}" = "--emulator" ] && [ "$#" -ge 2 ]; then
  emulator=$2
  shift 2
fi

if [ "$#" -lt 3 ]; then
  echo "usage: with-sim.sh [--serial] [--emulator PROGRAM] SIM_EXE [sim options] -- CMD [ARGS...]" >&2
  exit 2
fi

sim_exe=$1
shift

# The sim options become one string of quoted words (the shell has only one
# list, "$@", and that one is left for CMD and its arguments).
sim_options=""
found_separator=0
while [ "$#" -gt 0 ]; do
  if [ "$1" = "--" ]; then
    shift
    found_separator=1
    break
  fi
  quoted=$(printf '%s\n' "$1" | sed "s/'/'\\\\''/g")
  sim_options="$sim_options '$quoted'"
  shift
done
if [ "$found_separator" -eq 0 ] || [ "$#" -eq 0 ]; then
  echo "with-sim.sh: missing -- CMD" >&2
  exit 2
fi

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/with-sim.XXXXXX") || exit 2
sim_out="$work_dir/stdout"
sim_pid=""

stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    tries=0
    while kill -0 "$sim_pid" 2>/dev/null && [ "$tries" -lt 50 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    kill -9 "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
    sim_pid=""
  fi
  rm -rf "$work_dir"
}
trap 'stop_sim' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# exec, so that the background job is the printer itself and its pid is $!.
if [ "$link" = serial ]; then link_option="--pty"; else link_option="--tcp 0"; fi
if [ -n "$emulator" ]; then
  eval "start_sim() { exec \"\$emulator\" \"\$sim_exe\" $link_option --control 0 $sim_options; }"
else
  eval "start_sim() { exec \"\$sim_exe\" $link_option --control 0 $sim_options; }"
fi
# The file exists before the printer starts, so that the wait below can read it at once.
: >"$sim_out"
start_sim >"$sim_out" &
sim_pid=$!

# The printer's address and the control port come as the first two lines;
# wait for them at most 10 s.
address=""
control_port=""
tries=0
while [ "$tries" -lt 200 ]; do
  if [ "$link" = serial ]; then
    address=$(sed -n 's/^serial on \(\/dev\/.*\)$/\1/p' "$sim_out")
  else
    address=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$sim_out")
  fi
  control_port=$(sed -n 's/^control on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$sim_out")
  if [ -n "$address" ] && [ -n "$control_port" ]; then break; fi
  if ! kill -0 "$sim_pid" 2>/dev/null; then break; fi
  sleep 0.05
  tries=$((tries + 1))
done
if [ -z "$address" ] || [ -z "$control_port" ]; then
  echo "with-sim.sh: the virtual printer $sim_exe did not start" >&2
  exit 2
fi

TAVO_SIM_CONTROL_PORT=$control_port
export TAVO_SIM_CONTROL_PORT
if [ "$link" = serial ]; then
  TAVO_SIM_SERIAL_DEVICE=$address
  TAVO_SIM_SERIAL_PORT=${address#/dev/}
  export TAVO_SIM_SERIAL_DEVICE TAVO_SIM_SERIAL_PORT
else
  TAVO_SIM_PORT=$address
  export TAVO_SIM_PORT
fi

"$@"
exit $?
