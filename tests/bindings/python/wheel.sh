#!/bin/sh
# The Python package as a user takes it: a wheel built offline by pip from
# a copy of bindings/python with the system's setuptools and wheel,
# installed into a fresh virtual environment, and the binding's tests run
# by that environment's Python against the virtual printer, outside the
# sources and without PYTHONPATH. The library is found by its runtime name
# libtavo.so.1 through the loader's search (LIBRARY_DIR holds nothing
# else), and by an explicit TAVO_LIBRARY with no search path at all.
#   wheel.sh PYTHON PACKAGE_DIR WORK_DIR LIBRARY_DIR VERSION SIM_WRAPPER SIM TEST_SCRIPT
set -u
python=$1
package=$2
work=$3
libdir=$4
version=$5
wrapper=$6
sim=$7
tests=$8

fail() {
  echo "FAIL: $*"
  exit 1
}

export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1 PYTHONDONTWRITEBYTECODE=1
unset PYTHONPATH
rm -rf "$work"
mkdir -p "$work"
cp -R "$package" "$work/source" || fail "cannot copy $package"
rm -rf "$work/source/build" "$work/source/dist" "$work/source"/*.egg-info
find "$work/source" -name __pycache__ -prune -exec rm -rf {} +

"$python" -m pip wheel --no-build-isolation --no-deps --no-index --wheel-dir "$work/dist" \
  "$work/source" || fail "pip wheel"
wheel=$work/dist/tavo-$version-py3-none-any.whl
[ -f "$wheel" ] || fail "no $(basename "$wheel"): $(ls "$work/dist")"
contents=$("$python" -c "import sys, zipfile; print('\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))" "$wheel")
for module in __init__ _api _charset _library _printer _record _version; do
  printf '%s\n' "$contents" | grep -qx "tavo/$module.py" || fail "the wheel lacks tavo/$module.py"
done
printf '%s\n' "$contents" | grep -qx tavo/py.typed || fail "the wheel lacks tavo/py.typed (type hints)"

"$python" -m venv "$work/venv" || fail "python3 -m venv"
venv=$work/venv/bin/python
"$venv" -m pip install --quiet --no-index --no-deps "$wheel" || fail "pip install of the wheel"

cd "$work" || exit 1
found=$("$venv" -c "import tavo; print(tavo.__version__, tavo.__file__)")
case "$found" in
  "$version $work/venv/"*) ;;
  *) fail "the environment's tavo: $found" ;;
esac

# The library by its runtime name, through LD_LIBRARY_PATH.
LD_LIBRARY_PATH=$libdir TAVO_PROJECT_VERSION=$version "$wrapper" "$sim" -- "$venv" "$tests" ||
  fail "the binding's tests from the virtual environment"

# The library named by TAVO_LIBRARY, with no search path.
loaded=$(env -u LD_LIBRARY_PATH TAVO_LIBRARY="$libdir/libtavo.so.1" "$venv" -c \
  "import tavo; print(tavo.Printer().lib._name)") || fail "TAVO_LIBRARY=$libdir/libtavo.so.1"
[ "$loaded" = "$libdir/libtavo.so.1" ] || fail "TAVO_LIBRARY loaded $loaded"

# Neither: a clear error (unless the system itself has the library).
if ! /sbin/ldconfig -p 2>/dev/null | grep -q 'libtavo\.so\.1 '; then
  message=$(env -u LD_LIBRARY_PATH -u TAVO_LIBRARY "$venv" -c "import tavo; tavo.Printer()" 2>&1)
  printf '%s\n' "$message" | grep -q "cannot load the tavo library libtavo.so.1: .*TAVO_LIBRARY" ||
    fail "without the library: $message"
fi
echo "the wheel $(basename "$wheel") installs into a fresh virtual environment and runs there"
