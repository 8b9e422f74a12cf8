#!/bin/sh
# Debian's own check of the packages: no error and no warning; what the
# packages say of tags that do not apply to them is in their lintian
# overrides (cmake/debian/).
#   lintian.sh PACKAGE_DIR
set -u
command -v lintian >/dev/null || { echo "FAIL: lintian not found: run scripts/setup.sh as root"; exit 1; }
output=$(lintian --fail-on error,warning "$1"/*.deb 2>&1)
status=$?
printf '%s\n' "$output" | grep -v 'running with root privileges'
[ "$status" = 0 ] || { echo "FAIL: lintian exited with $status"; exit 1; }
echo "lintian passed: $(cd "$1" && ls ./*.deb | tr '\n' ' ')"
