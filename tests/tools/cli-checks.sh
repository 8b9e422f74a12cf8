# Shared by the tool's test scripts (sourced): a fresh work folder, the
# checks and their count, and the tool and the virtual printer's control
# channel. The script sets work, tavo_exe and emulator (empty natively)
# before sourcing this file and calls finish at its end.
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

passed=0
failed=0
check() {  # NAME CONDITION...
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); echo "ok   $name"; else failed=$((failed + 1)); echo "FAIL $name"; fi
}
finish() {  # the count; the script's status
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
}
control() { printf '%s\n' "$*" | socat -t 5 - "TCP:127.0.0.1:$TAVO_SIM_CONTROL_PORT"; }
tavo() {  # runs the tool; its output in $out, its exit code in $rc
  if [ -n "$emulator" ]; then out=$("$emulator" "$tavo_exe" "$@" 2>&1); else out=$("$tavo_exe" "$@" 2>&1); fi
  rc=$?
}
has() { printf '%s\n' "$out" | grep -qF -- "$1"; }
lacks() { ! has "$1"; }
is() { [ "$rc" = "$1" ]; }
