// A signal that would end the process, while the alert box is up: the run
// ends with that signal's status (an interrupt as a cancel), and leaves the
// terminal as it found it (line editing and echo on, the normal screen, the
// cursor shown) and the scratch files as after Quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/terminal/alert_screen.h"
#include "tests/terminal/tarnisk_run.h"
#include "tests/terminal/tmux_pane.h"

namespace xy::test {
namespace {

// The settings that `stty -a` lists ("icanon", "-echo", ...).
std::set<std::string> settings_of(const std::string& stty) {
  std::istringstream in(stty);
  std::set<std::string> words;
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

// The terminal is as before the run: line editing, echo, the normal screen
// and the cursor shown, the box gone.
void expect_terminal_restored(const TmuxPane& pane, const std::string& stty) {
  const std::set<std::string> modes = settings_of(stty);
  for (const char* mode : {"icanon", "echo", "icrnl", "opost"}) {
    EXPECT_TRUE(modes.count(mode)) << mode << " is off:\n" << stty;
  }
  EXPECT_EQ(pane.property("#{alternate_on}"), "0");
  EXPECT_EQ(pane.property("#{cursor_flag}"), "1");
  EXPECT_TRUE(pane.wait_for_text("text before the run")) << pane.capture();
  EXPECT_FALSE(find_alert_box(pane.capture()).has_value()) << pane.capture();
}

struct SignalCase {
  const char* name;
  int signo;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class AlertSignalTest : public TarniskRunTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  // Sends `signo` to the run once its alert is up for the unreadable input.
  void signal_under_alert(int signo) {
    chmod(work_.path().c_str(), 0777);
    chmod(work_.file("times.afm").c_str(), 0200);  // unreadable for the run
    pane_ = start("times.afm");
    wait_for_alert(*pane_, "Error FIXTEXT/1001  Open error: times.afm");
    const pid_t run = pid();
    ASSERT_GT(run, 0);  // kill(-1, ...) would reach every process
    ASSERT_EQ(kill(run, signo), 0);
  }

  // As after Quit: no report, and the work table stays, closed with its
  // header written.
  void expect_files_as_after_quit() {
    EXPECT_FALSE(pane_->wait_for_text("Input file", 300)) << "no report";
    EXPECT_EQ(list_dir(work_.path()), (std::vector<std::string>{"afm_data.dbf", "times.afm"}));
    EXPECT_EQ(read_file(work_.file("afm_data.dbf")).size(), 162u + 1u);
  }

  std::unique_ptr<TmuxPane> pane_;
};

TEST_P(AlertSignalTest, EndsTheRunWithTheSignalsStatusAndRestoresTheTerminal) {
  const SignalCase& c = GetParam();
  signal_under_alert(c.signo);

  EXPECT_EQ(status(), std::to_string(128 + c.signo) + "\n");
  expect_terminal_restored(*pane_, terminal_modes());
  EXPECT_EQ(error_output(), "");
  expect_files_as_after_quit();
}

// SIGSEGV sent by another process is no fault of the program's own: it is
// noted like the rest. So is a real-time signal.
INSTANTIATE_TEST_SUITE_P(
    Signals, AlertSignalTest,
    ::testing::Values(SignalCase{"Termination", SIGTERM}, SignalCase{"HangUp", SIGHUP},
                      SignalCase{"Quit", SIGQUIT}, SignalCase{"User1", SIGUSR1},
                      SignalCase{"User2", SIGUSR2}, SignalCase{"Alarm", SIGALRM},
                      SignalCase{"BrokenPipe", SIGPIPE},
                      SignalCase{"SegmentationFaultSent", SIGSEGV},
                      SignalCase{"RealTime", SIGRTMIN + 1}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// An interrupt from another process (the Ctrl+C key is a plain key in the
// box) ends the run as a cancel.
TEST_F(AlertSignalTest, InterruptIsACancel) {
  signal_under_alert(SIGINT);

  EXPECT_EQ(status(), "130\n");
  expect_terminal_restored(*pane_, terminal_modes());
  const std::string err = error_output();
  EXPECT_TRUE(std::regex_match(err, std::regex("\r\nCancelled at: MAIN\\([1-9][0-9]*\\)  ")))
      << visible(err);
  expect_files_as_after_quit();
}

// A fault of the program's own while the box is up cannot wait for the box
// to come down: the terminal is put back, and the fault ends the process.
TEST(AlertFaultTest, FaultRestoresTheTerminalBeforeTheProcessEnds) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  ScopedTempDir dir;
  const std::string command =
      "ulimit -c 0; echo 'text before the run'; " + shell_quote(ALERT_DRIVER) +
      " result Q --fault-when fault 'Error TABLE/1004  Create error: tmp_sa1.dbf'; status=$?; "
      "stty -a > stty; echo $status > status; exec sleep 600";
  TmuxPane pane(100, 30, command, dir.path());
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for([](const std::string& s) {
    return shows_alert(s, "Error TABLE/1004  Create error: tmp_sa1.dbf");
  })) << pane.capture();
  write_file(dir.file("fault"), "");

  EXPECT_EQ(wait_for_file(dir.file("status")), std::to_string(128 + SIGSEGV) + "\n");
  expect_terminal_restored(pane, read_file(dir.file("stty")));
}

// A stop (SIGTSTP) is no end: under a shell with job control the box comes
// down while the job is stopped, and comes back when it goes on.
TEST(AlertStopTest, StoppedJobLeavesTheNormalScreenAndShowsTheBoxAgainWhenResumed) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  ScopedTempDir dir;
  TmuxPane pane(100, 30, "HISTFILE=/dev/null exec bash --norc --noprofile -i", dir.path());
  ASSERT_TRUE(pane.started());
  const char kMessage[] = "Error TABLE/1004  Create error: tmp_sa1.dbf";
  pane.send_literal("sh -c 'echo $$ > pid; exec \"$0\" \"$@\"' " + shell_quote(ALERT_DRIVER) +
                    " result QRD " + shell_quote(kMessage));
  pane.send_keys({"Enter"});
  ASSERT_TRUE(pane.wait_for([&](const std::string& s) { return shows_alert(s, kMessage); }))
      << pane.capture();
  const std::string pid = wait_for_file(dir.file("pid"));
  ASSERT_GT(std::stol("0" + pid), 0);  // kill(-1, ...) would reach every process
  ASSERT_EQ(kill(static_cast<pid_t>(std::stol(pid)), SIGTSTP), 0);

  EXPECT_TRUE(pane.wait_for_text("Stopped")) << pane.capture();
  EXPECT_EQ(pane.property("#{alternate_on}"), "0");
  EXPECT_EQ(pane.property("#{cursor_flag}"), "1");
  EXPECT_FALSE(find_alert_box(pane.capture()).has_value()) << pane.capture();

  pane.send_literal("fg");
  pane.send_keys({"Enter"});
  EXPECT_TRUE(pane.wait_for([&](const std::string& s) { return shows_alert(s, kMessage); }))
      << pane.capture();
  pane.send_keys({"Right", "Enter"});
  EXPECT_EQ(wait_for_file(dir.file("result")), "Retry\n");
}

}  // namespace
}  // namespace xy::test
