#!/usr/bin/env bash
# Fuzzes every target of tests/fuzz for SECONDS each, one after the other,
# in the fuzz build (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer on the library and the virtual printer, virtual
# time), which it configures and builds when needed.
#
#   scripts/fuzz.sh SECONDS [TARGET...]   fuzz (all targets by default)
#   scripts/fuzz.sh --merge [TARGET...]   add the new inputs that reach
#                                         something new to the grown corpus
#                                         tests/fuzz/corpus/TARGET.tar.xz
#
# A target's stored inputs are its seeds, files in tests/fuzz/seeds/TARGET
# (chosen inputs and every input that found a fault), and its grown corpus,
# the archive tests/fuzz/corpus/TARGET.tar.xz, which the script unpacks
# into the work folder build/fuzz-work/stored/TARGET. Fuzzing starts from
# both (it only reads them) and keeps the inputs it finds in
# build/fuzz-work/TARGET; libFuzzer's output goes to
# build/fuzz-work/TARGET.log. A crash, sanitizer report, broken promise,
# leak, hang (10 s) or runaway memory leaves its input in
# build/fuzz-work/findings/ and makes the script exit non-zero after the
# remaining targets ran. TAVO_FUZZ_FORK=N fuzzes each target with N
# processes at once (libFuzzer's -fork). The targets' scratch files go to
# TMPDIR, /dev/shm when it is not set.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${TAVO_BUILD_DIR:-$root/build}/fuzz
work=${TAVO_FUZZ_WORK:-${TAVO_BUILD_DIR:-$root/build}/fuzz-work}
fork=${TAVO_FUZZ_FORK:-0}

usage() {
  echo "usage: $0 SECONDS [TARGET...] | --merge [TARGET...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
mode=fuzz
if [ "$1" = --merge ]; then
  mode=merge
elif [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -gt 0 ]; then
  seconds=$1
else
  usage
fi
shift
targets=("$@")
if [ ${#targets[@]} = 0 ]; then
  for source in tests/fuzz/*_fuzzer.cpp; do
    name=${source##*/}
    targets+=("${name%_fuzzer.cpp}")
  done
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAVO_FUZZ=ON >/dev/null
fi
programs=()
for target in "${targets[@]}"; do programs+=("tavo_${target}_fuzzer"); done
cmake --build "$build" -j "$(nproc)" --target "${programs[@]}"

dictionary_of() {
  case $1 in
    answer | command) echo "$root/tests/fuzz/answer.dict" ;;
    sim) echo "$root/tests/fuzz/sim.dict" ;;
  esac
}

archive_of() { echo "$root/tests/fuzz/corpus/$1.tar.xz"; }

# The grown corpus of TARGET, unpacked afresh into $work/stored/TARGET
# (empty for a target that has none yet).
unpack_corpus() {
  local archive
  archive=$(archive_of "$1")
  rm -rf "$work/stored/$1"
  mkdir -p "$work/stored/$1"
  if [ -f "$archive" ]; then tar -xJf "$archive" -C "$work/stored"; fi
}

# The same archive for the same inputs, whoever packs them: names sorted,
# no owners, times or umask of the packer's.
pack_corpus() {
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 --mode=u=rwX,go=rX \
    --format=gnu -C "$work/stored" -cf - "$1" | xz -9e -T1 >"$(archive_of "$1").new"
  mv "$(archive_of "$1").new" "$(archive_of "$1")"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# The upload and log targets write a file or a folder for every input: in
# memory that costs less than half of what it costs on a disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p "$work/findings"

if [ "$mode" = merge ]; then
  # Additive: what is stored stays (the seeds, and the grown corpus with
  # them), an input of the work folder joins the grown corpus when it
  # reaches something that neither reaches.
  for target in "${targets[@]}"; do
    seeds=$root/tests/fuzz/seeds/$target
    stored=$work/stored/$target
    known=$work/merge/$target
    mkdir -p "$work/$target" "$seeds"
    unpack_corpus "$target"
    rm -rf "$known"
    mkdir -p "$known"
    cp -rp "$seeds"/. "$known"/
    cp -rp "$stored"/. "$known"/
    # An input that breaks a promise is left out (and written to findings/).
    "$build/bin/tavo_${target}_fuzzer" -merge=1 -close_fd_mask=1 \
      -artifact_prefix="$work/findings/$target-merge-" "$known" "$work/$target" \
      2>"$work/$target.merge.log"
    added=0
    for input in "$known"/*; do
      name=${input##*/}
      if [ ! -e "$seeds/$name" ] && [ ! -e "$stored/$name" ]; then
        cp -p "$input" "$stored/$name"
        added=$((added + 1))
      fi
    done
    rm -rf "$known"
    if [ "$added" -gt 0 ] || [ ! -f "$(archive_of "$target")" ]; then pack_corpus "$target"; fi
    echo "$target: $added inputs added; $(ls "$seeds" | wc -l) seeds," \
      "$(ls "$stored" | wc -l) inputs in $(du -h "$(archive_of "$target")" | cut -f1)" \
      "tests/fuzz/corpus/$target.tar.xz"
  done
  exit 0
fi

found=()
summary=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  unpack_corpus "$target"
  log=$work/$target.log
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1
    -print_final_stats=1 -artifact_prefix="$work/findings/$target-")
  dictionary=$(dictionary_of "$target")
  [ -n "$dictionary" ] && options+=(-dict="$dictionary")
  [ "$fork" -gt 0 ] && options+=(-fork="$fork")
  echo "== $target: $seconds s"
  if ! "$build/bin/tavo_${target}_fuzzer" "${options[@]}" "$work/$target" \
    "$root/tests/fuzz/seeds/$target" "$work/stored/$target" 2>"$log"; then
    found+=("$target")
  fi
  # The last progress line: executions, coverage (edges) and features.
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -n 1)
  # With -fork the processes' statistics stay in their own logs; the last
  # progress line counts the executions of them all.
  [ -n "$runs" ] || runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
  summary+=("$target: ${runs:-?} runs; ${last:-no progress line}")
done

echo "== summary (new inputs in $work/TARGET, libFuzzer's output in $work/TARGET.log)"
printf '%s\n' "${summary[@]}"
if [ ${#found[@]} -gt 0 ]; then
  echo "findings in: ${found[*]} (inputs in $work/findings/)"
  exit 1
fi
echo "no findings"
