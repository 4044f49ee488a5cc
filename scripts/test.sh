#!/usr/bin/env bash
# Builds everything and runs every test: once in a plain build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; the end-to-end runs of each
# converter also under valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# Whole-file runs of each converter and a few failing runs once more, every
# program under valgrind's memory checker; an error or a leak gives the status
# 97, which fails the test that ran it. Valgrind makes each run a second or
# more, so only these tests, and none that depends on timing.
valgrind_tests="TarniskTest.WholeExample:PelvaroTest.WholeExample:PelvaroTest.WholeRoutines"
valgrind_tests+=":Molvent.TimesExample:Molvent.WidthLineLongerThanTheLineFieldIsWrittenWhole"
valgrind_tests+=":BrisvajTest.TwoLinesGiveTheWholeFile:BrisvajTest.EmptyEnxFileGivesTheBlocksAroundOneLineEnd"
valgrind_tests+=":Fenwopt.CodePageFixture"
valgrind_tests+=":FaultsTest.FileSizeLimitWhileWritingAnOutput:FaultsTest.DirectoryWhereNothingCanBeCreated"
XY_TEST_WRAPPER="valgrind --quiet --error-exitcode=97 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible --vgdb=no" \
  build/tests/e2e_test --gtest_filter="$valgrind_tests"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DXY_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"
bash scripts/fuzz.sh
