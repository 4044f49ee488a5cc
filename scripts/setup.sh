#!/usr/bin/env bash
# Installs the tools the build and the tests need, where they are missing.
set -euo pipefail
need=0
for cmd in cmake g++ make tmux setpriv script clang++ valgrind; do
  command -v "$cmd" >/dev/null 2>&1 || need=1
done
[ -f /usr/include/gtest/gtest.h ] || need=1
[ -f /usr/include/ncursesw/curses.h ] || need=1  # the wide-character library
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need=1
if [ "$need" = 1 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends cmake g++ make libgtest-dev libncurses-dev \
    tmux util-linux bsdutils clang libclang-rt-14-dev valgrind
fi
