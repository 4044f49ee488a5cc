#pragma once
// The console of a run: the terminal the program runs in (not standard
// output), or standard output where there is no terminal; and the error output.
#include <memory>

#include "common/runtime.h"

namespace xy {

// Writes to a file descriptor, all of it, ignoring failures (a console line
// has nowhere to report one).
class FdOutput : public Output {
 public:
  explicit FdOutput(int fd, bool owned = false) : fd_(fd), owned_(owned) {}
  ~FdOutput() override;
  void write(BytesView bytes) override;

 private:
  int fd_;
  bool owned_;
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is not open, so
// that no file the run opens later takes one of them and receives what is
// meant for standard output or the error output.
void occupy_standard_descriptors();

// The terminal of the process (/dev/tty), else standard output.
std::unique_ptr<Output> open_console();

// The alert where no terminal exists: every error is answered with Quit.
class NoTerminalAlert : public Alert {
 public:
  Choice ask(const std::vector<Bytes>&, const std::vector<Choice>&) override {
    return Choice::Quit;
  }
};

}  // namespace xy
