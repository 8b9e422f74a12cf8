#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test tavo:
# the native tool chain, the MinGW-w64 i686 cross compilers (posix threads),
# 32-bit Wine to run the Windows build, GoogleTest, Google Benchmark, socat,
# pkg-config, the LLVM tools that make and test the MSVC import library, and
# for the language bindings' tests Python's pycparser, Mono's C# compiler and
# runtime, and Free Pascal; and the header-only CLI11 and nlohmann/json that
# the command-line tool is built with (natively and for Windows); help2man
# for the man pages, man-db to read them, and dpkg-dev, file and lintian to
# make and check the Debian packages; cpp-httplib for the virtual printer's
# web view, and headless Chromium, its driver and Selenium for its page's
# tests.
# Run as root. Safe to run again: apt-get skips what is already there.
set -euo pipefail

all_installed() {
  local missing=0
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing=1
  done
  return $missing
}

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  socat pkgconf llvm lld
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386
  python3 python3-pycparser mono-mcs mono-runtime fp-compiler fp-units-rtl
  python3-pip python3-setuptools python3-wheel python3-venv mono-devel mono-xbuild
  nlohmann-json3-dev libcli11-dev
  help2man man-db dpkg-dev file lintian
  libcpp-httplib-dev chromium chromium-driver python3-selenium
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi

if all_installed "${PACKAGES[@]}"; then
  echo "setup: everything is installed already"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${PACKAGES[@]}"
