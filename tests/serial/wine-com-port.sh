#!/bin/sh
# Gives a Windows program under Wine COM ports that lead to pseudo-terminals.
#
#   wine-com-port.sh [--pair COMa:COMb]... [--link COMn=DEVICE]...
#                    [--sim-port COMn] -- CMD [ARGS...]
#
#   --pair COMa:COMb  starts a socat pseudo-terminal pair and links COMa to
#                     one end and COMb to the other; exports
#                     TAVO_TEST_SERIAL_PAIR=COMa:COMb, which the serial unit
#                     tests use as the transport's port and the printer's.
#   --link COMn=DEV   links COMn to the device DEV.
#   --sim-port COMn   links COMn to the virtual printer's device
#                     ($TAVO_SIM_SERIAL_DEVICE, set by with-sim.sh --serial)
#                     and exports TAVO_SIM_SERIAL_PORT=COMn.
#
# The prefix is $WINEPREFIX (default ~/.wine); it is created when missing.
# Each port is linked in $WINEPREFIX/dosdevices and named in the registry
# key HKLM\Software\Wine\Ports, so Wine's own port detection leaves it
# alone. Everything is undone when CMD ends; the script exits with CMD's
# status. Port numbers above 9 work: the library opens \\.\COMn.

set -u

WINEPREFIX=${WINEPREFIX:-$HOME/.wine}
WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX WINEDEBUG
ports_key='HKLM\Software\Wine\Ports'

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/wine-com-port.XXXXXX") || exit 2
socat_pids=""
linked=""   # "name=target" words of the links made here

cleanup() {
  for entry in $linked; do
    name=${entry%%=*}
    target=${entry#*=}
    link="$WINEPREFIX/dosdevices/$name"
    if [ -L "$link" ] && [ "$(readlink "$link")" = "$target" ]; then rm -f "$link"; fi
    wine reg delete "$ports_key" /v "$(echo "$name" | tr a-z A-Z)" /f >/dev/null 2>&1
  done
  for pid in $socat_pids; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work_dir"
}
trap 'cleanup' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "wine-com-port.sh: $*" >&2
  exit 2
}

# COM5, com5 -> com5 (the dosdevices name); anything else is refused.
port_name() {
  case "$1" in
    [Cc][Oo][Mm][1-9]|[Cc][Oo][Mm][1-9][0-9]|[Cc][Oo][Mm][1-2][0-9][0-9]) echo "$1" | tr A-Z a-z ;;
    *) fail "not a COM port name: $1" ;;
  esac
}

link_port() {
  name=$(port_name "$1")
  target=$2
  [ -e "$target" ] || fail "no device $target for $1"
  wine reg add "$ports_key" /v "$(echo "$name" | tr a-z A-Z)" /t REG_SZ /d "$target" /f \
    >/dev/null 2>&1 || fail "cannot name $1 in the registry"
  ln -sfn "$target" "$WINEPREFIX/dosdevices/$name" || fail "cannot link $1"
  linked="$linked $name=$target"
}

# Waits up to 10 s for socat to create both ends of a pair.
start_pair() {
  first=$work_dir/$(port_name "$1")
  second=$work_dir/$(port_name "$2")
  socat pty,raw,echo=0,link="$first" pty,raw,echo=0,link="$second" \
    2>"$work_dir/socat-$1.log" &
  socat_pids="$socat_pids $!"
  tries=0
  while [ ! -e "$first" ] || [ ! -e "$second" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || fail "socat did not create the pair $1:$2"
    sleep 0.05
  done
  link_port "$1" "$first"
  link_port "$2" "$second"
}

command -v wine >/dev/null 2>&1 || fail "wine is not installed"
if [ ! -d "$WINEPREFIX/dosdevices" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver -w
  [ -d "$WINEPREFIX/dosdevices" ] || fail "cannot create the Wine prefix $WINEPREFIX"
fi

found_separator=0
while [ "$#" -gt 0 ]; do
  case "$1" in
    --pair)
      [ "$#" -ge 2 ] || fail "--pair needs COMa:COMb"
      command -v socat >/dev/null 2>&1 || fail "socat is not installed"
      start_pair "${2%%:*}" "${2#*:}"
      TAVO_TEST_SERIAL_PAIR=$(echo "$2" | tr a-z A-Z)
      export TAVO_TEST_SERIAL_PAIR
      shift 2 ;;
    --link)
      [ "$#" -ge 2 ] || fail "--link needs COMn=DEVICE"
      link_port "${2%%=*}" "${2#*=}"
      shift 2 ;;
    --sim-port)
      [ "$#" -ge 2 ] || fail "--sim-port needs COMn"
      [ -n "${TAVO_SIM_SERIAL_DEVICE:-}" ] || fail "--sim-port: TAVO_SIM_SERIAL_DEVICE is not set"
      link_port "$2" "$TAVO_SIM_SERIAL_DEVICE"
      TAVO_SIM_SERIAL_PORT=$(echo "$2" | tr a-z A-Z)
      export TAVO_SIM_SERIAL_PORT
      shift 2 ;;
    --)
      shift
      found_separator=1
      break ;;
    *)
      fail "unknown option $1" ;;
  esac
done
[ "$found_separator" -eq 1 ] && [ "$#" -gt 0 ] || fail "missing -- CMD"

"$@"
exit $?
