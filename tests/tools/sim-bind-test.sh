#!/bin/sh
# tavo-sim --bind ADDRESS: the printer listens there (0.0.0.0: every
# address of the machine, loopback included), and so does the web view
# (--http), the control channel stays on 127.0.0.1, and a wrong address is
# refused with status 1.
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
# The web view listens on the --bind address too; a build without one
# (tavo-sim.exe) refuses --http as a wrong command line.
web=$(mktemp)
trap 'kill $pid $webpid 2>/dev/null; rm -f "$out" "$web"' EXIT
"$@" --tcp 0 --http 0 --bind 0.0.0.0 >"$web" 2>&1 &
webpid=$!
for _ in $(seq 400); do
  grep -q '^http on\|no web view' "$web" && break
  kill -0 $webpid 2>/dev/null || break
  sleep 0.05
done
if grep -q 'no web view' "$web"; then
  wait $webpid
  [ $? = 2 ] || { echo "FAIL: --http without a web view did not exit with 2"; exit 1; }
else
  http=$(sed -n 's/^http on 0\.0\.0\.0:\([0-9]*\)$/\1/p' "$web")
  [ -n "$http" ] || { echo "FAIL: $(cat "$web")"; exit 1; }
  # shut-none: the request is not followed by a half close, as from a browser.
  status=$(printf 'GET /api/faults HTTP/1.0\r\nHost: 127.0.0.1:%s\r\n\r\n' "$http" |
    socat -t 5 - "TCP:127.0.0.1:$http,shut-none" | head -n 1 | tr -d '\r')
  [ "$status" = 'HTTP/1.1 200 OK' ] || { echo "FAIL: web view answered $status"; exit 1; }
fi
echo "sim --bind: 2 passed, 0 failed"
