#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, runs each fuzz target over its regression
# inputs and then fuzzes it from its seed corpus for a bounded time.
#   scripts/fuzz.sh [seconds per target]   (default 20)
# The runs start from a fixed seed (FUZZ_SEED, default 1), so that a run of the
# same tree explores the same inputs; set FUZZ_SEED=0 for a random one.
# A finding fails the script; the input that caused it is left under
# build-fuzz/fuzz-runs/<format>/artifacts/ and belongs, once fixed, under
# fuzz/regressions/<format>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-20}
build=$root/build-fuzz
jobs=$(nproc)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXY_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  >/dev/null
# The fuzz targets take in all of the converters' code; the rest of the tree
# is built and tested by scripts/test.sh.
cmake --build "$build" -j"$jobs" --target afm_fuzz enx_fuzz dlx_fuzz >/dev/null

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Every input writes and reads a few files: memory-backed is twice as fast.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

# Runs a target; on failure shows the end of its log and fails the script.
run_logged() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: FINDING in $(basename "$1"), log in $log" >&2
    exit 1
  fi
}

for format in afm enx dlx; do
  target=$build/fuzz/${format}_fuzz
  runs=$build/fuzz-runs/$format
  seeds=("$root/fuzz/corpus/$format")
  found=()
  mkdir -p "$runs/corpus" "$runs/artifacts"

  # Every input that a longer run once found, each run once on its own.
  regressions=$root/fuzz/regressions/$format
  if [ -d "$regressions" ]; then
    seeds+=("$regressions")
    mapfile -t found < <(find "$regressions" -type f | sort)
  fi
  if [ ${#found[@]} -gt 0 ]; then
    run_logged "$runs/regressions.log" "$target" "${found[@]}"
  fi

  # Paths are absolute: an input runs in a directory of its own, and a
  # crash inside it writes the artifact from there.
  run_logged "$runs/fuzz.log" "$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -seed="${FUZZ_SEED:-1}" \
    -print_final_stats=1 -artifact_prefix="$runs/artifacts/" "$runs/corpus" "${seeds[@]}"
  echo "fuzz: ${format}_fuzz: ${#found[@]} regression inputs," \
    "$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$runs/fuzz.log" | grep -o '[0-9]*$')" \
    "inputs in ${seconds}s, no finding"
done
