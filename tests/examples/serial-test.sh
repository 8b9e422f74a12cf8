#!/usr/bin/env bash
# examples/serial.c against the virtual printer on its pseudo-terminal (a
# Wine COM port linked to it for the Windows build), over both serial
# transports: the printer identifies itself and is ready; out of paper it
# is not, and the program says so; a port that does not exist and a name
# too long for the record are refused.
#
#   serial-test.sh [EMULATOR] serial
source "$(dirname "$0")/lib.sh"

port=$TAVO_SIM_SERIAL_PORT

for transport in direct threaded; do
  flags=()
  [ "$transport" = threaded ] && flags=(--threaded)

  case_ "$transport transport: who and how the printer is"
  expect_control reset ok
  run_example 0 "$port" 9600 "${flags[@]}"
  expect_output "port $port open at 9600 bit/s, $transport transport" \
    "driver: TAVOLK DLL 1.400" "printer: TAVO SIM, firmware 1.0.0" \
    "unique number: TVS0000000001" \
    "status: online, paper in, no error; last command executed"
  expect_line "ready to print"

  case_ "$transport transport: out of paper"
  expect_control "dle paper-out" ok
  run_example 1 "$port" "${flags[@]}"
  expect_output "status: online, out of paper, no error" "not ready to print"
  expect_no_line "ready to print"
done

case_ "a port that does not exist"
case "$port" in
  COM*) missing=COM199 ;;
  *) missing=ttyNONE7 ;;
esac
run_example 1 "$missing"
expect_output "no connection:"

case_ "a port name too long for the record"
run_example 2 serial/by-id/usb-FTDI
expect_output "at most 11 characters"

echo
echo "serial passed"
