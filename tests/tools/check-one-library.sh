#!/bin/sh
# The tool links the library once, the shared one, and reaches it through
# its exported functions: of the library's own code the binary may hold
# only the helpers that hold no device (tools/CMakeLists.txt, tavo_helpers:
# the character sets, the printer's messages, the plain-file reader), and
# never a device or a document state of its own.
#   check-one-library.sh TOOL HELPERS_LIBRARY
set -u
tool=$1
helpers=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tavo-one-library.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

# The symbols of namespace tavo (mangled "_ZN4tavo...") each once, but for
# the weak ones: the inline functions of the library's headers, which a
# compiler may emit into the tool's own objects (FileReader's destructor).
library_symbols() {
  nm --defined-only "$1" 2>/dev/null | awk 'NF == 3 && $2 !~ /^[WwVvu]$/ { print $3 }' |
    grep 'N4tavo' | sort -u
}
library_symbols "$tool" >"$work/tool"
library_symbols "$helpers" >"$work/helpers"
failed=0
if [ ! -s "$work/helpers" ]; then
  echo "FAIL: no symbols of the library's helpers in $helpers"
  failed=1
fi
if comm -23 "$work/tool" "$work/helpers" | grep -q .; then
  echo "FAIL: the tool holds code of the library beside its helpers:"
  comm -23 "$work/tool" "$work/helpers" | c++filt | head -20
  failed=1
fi
if nm -C --defined-only "$tool" | grep -E 'theDevice|theTransactionState|OnlineFDev|BaseComm'; then
  echo "FAIL: the tool holds a device of its own"
  failed=1
fi
[ "$failed" = 0 ] && echo "the tool holds no second device: $(wc -l <"$work/tool") symbols of the library's helpers, nothing else"
exit "$failed"
