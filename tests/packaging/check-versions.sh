#!/bin/sh
# The project's version is set once, by project(VERSION) in CMakeLists.txt;
# what is generated from it (tavo_version.h, the DLL's version resource,
# tavo.pc, the CMake package, the packages' names) cannot drift. This
# checks the copies that are kept by hand: the driver's version of the
# calling interface, TAVO_DRIVER_VERSION and the text "TAVOLK DLL 1.400",
# wherever they are written, must be the project's major and minor
# version; and the change log's newest entry must be this version's.
#   check-versions.sh SOURCE_DIR VERSION
set -u
source=$1
version=$2
major=${version%%.*}
rest=${version#*.}
minor=${rest%%.*}
patch=${rest#*.}
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

case "$major.$minor.$patch" in
  "$version") ;;
  *) fail "the project's version '$version' is not MAJOR.MINOR.PATCH" ;;
esac
driver_number=$((major * 65536 + minor))
driver_text=$(printf 'TAVOLK DLL %d.%03d' "$major" "$minor")

cd "$source" || exit 1
# The tracked files, or every file outside build folders when this is no
# git work tree.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list_files() { git ls-files; }
else
  list_files() { find . -path ./build -prune -o -path './build-*' -prune -o -type f -print | sed 's|^\./||'; }
fi
files=$(list_files | grep -vE '\.(png|bmp|bin|gz|zip)$')

header=$(sed -n 's/^#define TAVO_DRIVER_VERSION \([0-9]*\).*/\1/p' include/tavo.h)
[ "$header" = "$driver_number" ] ||
  fail "include/tavo.h: TAVO_DRIVER_VERSION is '$header', not $driver_number ($major << 16 | $minor)"

# Every "TAVOLK DLL N.NNN": the header's comments, the library's, the
# tests', the bindings' and the documents'.
# shellcheck disable=SC2086 # one word a file
texts=$(printf '%s\n' "$files" | tr '\n' '\0' | xargs -0 grep -noE 'TAVOLK DLL [0-9]+\.[0-9]+' 2>/dev/null)
count=0
for found in $(printf '%s\n' "$texts" | sed 's/TAVOLK DLL /TAVOLK_DLL_/'); do
  count=$((count + 1))
  text=$(printf '%s' "${found#*:*:}" | sed 's/TAVOLK_DLL_/TAVOLK DLL /')
  [ "$text" = "$driver_text" ] || fail "${found%:*}: '$text', not '$driver_text'"
done
[ "$count" -gt 0 ] || fail "no file names the driver '$driver_text'"

# Every number given to a driver version constant: the bindings'
# TAVO_DRIVER_VERSION, DRIVER_VERSION and DriverVersion, and the library's
# kDriverVersion where it is written as major * 65536 + minor.
numbers=$(printf '%s\n' "$files" | tr '\n' '\0' |
  xargs -0 grep -noE '(TAVO_DRIVER_VERSION|DRIVER_VERSION|DriverVersion)( |:)*=( )*[0-9]+' 2>/dev/null)
for found in $(printf '%s\n' "$numbers" | tr -d ' '); do
  number=${found##*=}
  [ "$number" = "$driver_number" ] || fail "${found%=*}: $number, not $driver_number"
done
sums=$(printf '%s\n' "$files" | tr '\n' '\0' |
  xargs -0 grep -noE 'kDriverVersion = [0-9]+ \* 65536 \+ [0-9]+' 2>/dev/null)
printf '%s\n' "$sums" | while IFS= read -r found; do
  [ -n "$found" ] || continue
  expression=${found#*= }
  [ "$expression" = "$major * 65536 + $minor" ] || { echo "FAIL: ${found%%=*}: $expression"; exit 1; }
done || failed=1

newest=$(sed -n 's/^## \([^ ]*\).*/\1/p' CHANGELOG.md | head -n 1)
[ "$newest" = "$version" ] || fail "CHANGELOG.md's newest entry is '$newest', not $version"

[ "$failed" = 0 ] && echo "version $version: driver $driver_number, '$driver_text' in $count places, change log up to date"
exit "$failed"
