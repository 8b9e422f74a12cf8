#!/bin/sh
# The bindings in the Windows archive (bindings/ at its top): each with its
# README and sources, Tavo.dll, and the Python wheel of the project's
# version, which installs into a fresh virtual environment.
#   archive.sh PYTHON ZIP WORK_DIR VERSION
set -u
python=$1
zip=$2
work=$3
version=$4
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$zip") || { echo "FAIL: cannot unpack $zip"; exit 1; }
dir=$work/$(basename "$zip" .zip)/bindings
for file in python/README.md python/pyproject.toml python/tavo/__init__.py python/tavo/py.typed \
  "python/tavo-$version-py3-none-any.whl" dotnet/README.md dotnet/Tavo.dll dotnet/Tavo.dll.config \
  dotnet/Tavo.xml dotnet/Tavo.csproj dotnet/Tavo.Native.cs dotnet/Tavo.Text.cs \
  dotnet/Properties/AssemblyInfo.cs pascal/README.md pascal/tavo.pas; do
  [ -f "$dir/$file" ] || fail "not in the archive: bindings/$file"
done
export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1 PYTHONDONTWRITEBYTECODE=1
"$python" -m venv "$work/venv" || { echo "FAIL: python3 -m venv"; exit 1; }
"$work/venv/bin/python" -m pip install --quiet --no-index --no-deps \
  "$dir/python/tavo-$version-py3-none-any.whl" || fail "pip install of the archive's wheel"
found=$(cd "$work" && env -u PYTHONPATH "$work/venv/bin/python" -c "import tavo; print(tavo.__version__, tavo.default_library())")
[ "$found" = "$version libtavo.so.1" ] || fail "the archive's wheel: $found"
[ "$failed" = 0 ] && echo "the bindings are in $(basename "$zip")"
exit "$failed"
