#!/usr/bin/env bash
# Benchmark: builds the converters (Release) and times them on generated
# inputs of 10,000, 100,000 and 1,000,000 lines against the disk floor (copying
# the input and writing a file of the work table's size), then checks the
# targets: time per line that does not grow with the input, wall time within
# 4 x the floor, peak memory within 2 x (input + work table).
#
#   bash bench/run.sh [--sizes 10000,100000] [--repeats 3] [--only pelvaro,molvent] [--keep]
#
# BENCH_DIR chooses the scratch directory (default: a new one under TMPDIR,
# removed at the end); it must lie on the disk to be measured. Exits 1 when a
# target is missed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target pelvaro tarnisk molvent brisvaj fenwopt >/dev/null

if [[ -n "${BENCH_DIR:-}" ]]; then
  work="$BENCH_DIR"
  mkdir -p "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/xybench.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi
echo "scratch directory: $work ($(df -P "$work" | awk 'NR==2 {print $1}'))" >&2

python3 "$root/bench/bench.py" --bin "$build/programs" --dir "$work" "$@"
