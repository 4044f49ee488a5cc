#include "common/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/signals.h"

namespace xy {

FdOutput::FdOutput(int fd, bool owned) : fd_(fd), owned_(owned) {
  if (::isatty(fd_)) glyphs_.emplace();
}

FdOutput::~FdOutput() {
  if (owned_) ::close(fd_);
}

// A write that waits (a pipe no one reads, a terminal held by Ctrl+S) is cut
// short by a signal. After an interrupt the rest is not waited for, nor is
// anything written later: the run is to end, and the lines that say where it
// stood must not wait for a reader that never comes.
void FdOutput::write(BytesView bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && !cut_off_) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      return;
    }
    cut_off_ = done < bytes.size() && cancel_requested();
  }
}

void occupy_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one that is missing.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened > 2) ::close(opened);
  }
}

void FdOutput::show(BytesView text) {
  if (glyphs_) {
    write(glyphs_->encode(text));
  } else {
    write(text);
  }
}

std::unique_ptr<Output> open_console() {
  int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) return std::make_unique<FdOutput>(fd, true);
  return std::make_unique<FdOutput>(STDOUT_FILENO);
}

}  // namespace xy
