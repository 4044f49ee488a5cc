#pragma once
// The console of a run: the terminal the program runs in (not standard
// output), or standard output where there is no terminal; and the error output.
#include <memory>
#include <optional>

#include "common/cp437_glyphs.h"
#include "common/runtime.h"

namespace xy {

// Writes to a file descriptor, all of it, ignoring failures (a console line
// has nowhere to report one), until an interrupt cuts a waiting write short.
// On a terminal, text is shown as glyphs in the character set of the locale
// in force when the output is made; to a file or a pipe it goes byte for byte.
class FdOutput : public Output {
 public:
  explicit FdOutput(int fd, bool owned = false);
  ~FdOutput() override;
  void write(BytesView bytes) override;
  void show(BytesView text) override;

 private:
  int fd_;
  bool owned_;
  bool cut_off_ = false;  // a write was given up for an interrupt
  std::optional<TerminalGlyphs> glyphs_;  // only for a terminal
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
