#!/bin/sh
# The bindings in an installed tree (share/tavo/bindings): each with its
# README and sources, the Python wheel of the project's version, which
# installs into a fresh virtual environment, and Tavo.dll.
#   installed.sh PYTHON BINDINGS_DIR WORK_DIR VERSION
set -u
python=$1
dir=$2
work=$3
version=$4
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

for file in python/README.md python/pyproject.toml python/tavo/__init__.py python/tavo/py.typed \
  "python/tavo-$version-py3-none-any.whl" dotnet/README.md dotnet/Tavo.dll dotnet/Tavo.dll.config \
  dotnet/Tavo.xml dotnet/Tavo.csproj dotnet/Tavo.Native.cs dotnet/Tavo.Text.cs \
  dotnet/Properties/AssemblyInfo.cs pascal/README.md pascal/tavo.pas; do
  [ -f "$dir/$file" ] || fail "not installed: $file"
done
stray=$(cd "$dir" && find . -name '__pycache__' -o -name '*.pyc' -o -name '*.ppu' -o -name '*.o' \
  -o -name '*.egg-info' -o -name obj)
[ -z "$stray" ] || fail "build products installed: $stray"

rm -rf "$work"
export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1 PYTHONDONTWRITEBYTECODE=1
"$python" -m venv "$work/venv" || { echo "FAIL: python3 -m venv"; exit 1; }
"$work/venv/bin/python" -m pip install --quiet --no-index --no-deps \
  "$dir/python/tavo-$version-py3-none-any.whl" || fail "pip install of the installed wheel"
found=$(cd "$work" && env -u PYTHONPATH "$work/venv/bin/python" -c "import tavo; print(tavo.__version__)")
[ "$found" = "$version" ] || fail "the installed wheel's version: $found"

[ "$failed" = 0 ] && echo "the bindings are installed in $dir"
exit "$failed"
