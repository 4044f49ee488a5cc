/*
 * Forks a child that opens the FIFO for reading and copies all it reads into a pipe back to the
 * parent. The constructor then polls, for up to ten seconds, whether the child stands in its open.
 * finish releases a reader still in its open by opening and closing a writer, drains the pipe
 * until the child's end closes, and reaps the child; the destructor kills any child that finish
 * did not reap.
 */
#include "tests/support/fifo_reader.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/run_program.h"

namespace xy::test {
namespace {

// The reader's side, in the child: system calls only.
[[noreturn]] void read_into(const char* path, int result) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) _exit(1);
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) _exit(n == 0 ? 0 : 1);
    // Loops over short writes into the pipe.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(result, chunk + done, static_cast<std::size_t>(n - done));
      if (w <= 0) _exit(1);
      done += w;
    }
  }
}

}  // namespace

FifoReader::FifoReader(const std::string& path) : path_(path) {
  int fds[2];
  // If the pipe cannot be made, pid_ stays -1: finish returns nothing and the destructor does
  // nothing.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    read_into(path_.c_str(), fds[1]);
  }
  ::close(fds[1]);
  result_ = fds[0];
  if (pid_ < 0) return;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    if (kernel_wait_of(pid_).find("wait_for_partner") != std::string::npos) {
      waited_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::string FifoReader::finish() {
  if (pid_ <= 0) return std::string();
  // A reader still in its opening sees a writer come and go: the end.
  const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer >= 0) ::close(writer);
  std::string got;
  char chunk[4096];
  for (ssize_t n; (n = ::read(result_, chunk, sizeof chunk)) > 0;) {
    got.append(chunk, static_cast<std::size_t>(n));
  }
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return got;
}

FifoReader::~FifoReader() {
  if (pid_ > 0) {
    // The child may stand in its open forever, so only a kill ends it.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (result_ >= 0) ::close(result_);
}

}  // namespace xy::test
