#!/bin/sh
# tavo-sim --bind ADDRESS: the printer listens there (0.0.0.0: every
# address of the machine, loopback included), the control channel stays on
# 127.0.0.1, and a wrong address is refused with status 1.
#   sim-bind-test.sh SIM_EXE       the native virtual printer
#   sim-bind-test.sh wine SIM_EXE  tavo-sim.exe under Wine
out=$(mktemp)
trap 'kill $pid 2>/dev/null; rm -f "$out"' EXIT
"$@" --tcp 0 --control 0 --bind 0.0.0.0 >"$out" &
pid=$!
for _ in $(seq 400); do grep -q '^control on' "$out" && break; sleep 0.05; done
port=$(sed -n 's/^listening on 0\.0\.0\.0:\([0-9]*\)$/\1/p' "$out")
control=$(sed -n 's/^control on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")
[ -n "$port" ] && [ -n "$control" ] || { echo "FAIL: $(cat "$out")"; exit 1; }
answer=$(printf '\033P#v\033\\' | socat -t 2 - "TCP:127.0.0.1:$port" | tr -d '\033')
[ "$answer" = 'P1#RTAVO SIM;1.0.0\' ] || { echo "FAIL: answer $answer"; exit 1; }
"$@" --tcp 0 --bind 999.1.1.1 >/dev/null 2>&1
[ $? = 1 ] || { echo "FAIL: a wrong address was taken"; exit 1; }
echo "sim --bind: 1 passed, 0 failed"
