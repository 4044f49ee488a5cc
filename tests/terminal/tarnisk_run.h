#pragma once
// Tarnisk run as an unprivileged user (uid 65534) in a tmux pane of its own,
// in a work directory whose permissions a test sets up so that a file
// operation fails, with what the tests need to read the alert it shows and to
// check how the run ended.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/terminal/alert_screen.h"
#include "tests/terminal/tmux_pane.h"

namespace xy::test {

// A small font: three characters in the lower half of the code page, which
// only the documentation lists, and one in the upper half, which the
// substitution table gets too.
extern const char kTimesAfm[];
extern const char kDosError5[];

// The error output after Quit: CR LF, the message (and " (DOS Error n)"),
// then CR LF and "Called from NAME(line)  " for every active routine out to
// MAIN, and nothing after the last.
void expect_quit_output(const std::string& err, const std::string& message);

class TarniskRunTest : public ::testing::Test {
 protected:
  // Skips the test without tmux or root. Writes times.afm (kTimesAfm, mode
  // 0644) into the work directory.
  void SetUp() override;

  // Starts Tarnisk on `input` as uid 65534 in the work directory, in a pane
  // of its own in `locale_`; `tag` names its status, error output, process id
  // and terminal mode files. The error output goes to a file unless
  // `error_output_on_terminal_`.
  std::unique_ptr<TmuxPane> start(const std::string& input, const std::string& tag = "run");

  // The box once it shows `first_line` (or any box) on the pane's screen.
  static AlertBox wait_for_alert(const TmuxPane& pane, const std::string& first_line);
  static AlertBox wait_for_any_alert(const TmuxPane& pane);
  static bool quit_highlighted(const TmuxPane& pane);

  // The exit status ("0\n") once the run has ended, and its error output.
  std::string status(const std::string& tag = "run");
  std::string error_output(const std::string& tag = "run");
  // The program's process id once it has started.
  pid_t pid(const std::string& tag = "run");
  // The terminal's modes as `stty -a` shows them once the run has ended.
  std::string terminal_modes(const std::string& tag = "run");

  // The work directory holds the same files as one in which Tarnisk ran on
  // times.afm with `afm` in it and nothing went wrong, and the outputs named
  // are those of that run.
  void expect_outputs_as_for(const std::string& afm,
                             const std::vector<std::string>& outputs = {"times.stx", "times.sub"});
  void expect_normal_outputs() { expect_outputs_as_for(kTimesAfm); }

  ScopedTempDir bin_, work_, out_;
  std::string program_;
  std::string locale_ = "C";
  bool error_output_on_terminal_ = false;
};

}  // namespace xy::test
