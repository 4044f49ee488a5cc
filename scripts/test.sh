#!/usr/bin/env bash
# Builds everything and runs every test: once in a plain build, once in the
# Release build, once under AddressSanitizer and UndefinedBehaviorSanitizer;
# the whole runs of each converter also under valgrind; then the fuzz targets
# for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# Warnings fail the build, as they fail it in continuous integration.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXY_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The whole runs of every converter (the tests labelled memcheck) once more,
# every program under valgrind's memory checker; an error or a leak gives the
# status 97, which fails the test that ran it.
XY_TEST_WRAPPER="valgrind --quiet --error-exitcode=97 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible --vgdb=no" \
  ctest --test-dir build --output-on-failure -L memcheck -j"$jobs"

# The Release build, the one users build for speed: optimised further, the
# compiler sees more and may warn where the build above does not. Its warnings
# fail it too, and every test runs once more on it.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DXY_WERROR=ON >/dev/null
cmake --build build-release -j"$jobs"
ctest --test-dir build-release --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DXY_SANITIZE=ON -DXY_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"
bash scripts/fuzz.sh
