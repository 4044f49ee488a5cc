// A hang-up or termination signal while the alert box is up: the run ends
// with that signal's status, and leaves the terminal as it found it (line
// editing and echo on, the normal screen, the cursor shown) and the scratch
// files as after Quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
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

struct SignalCase {
  const char* name;
  int signo;
  const char* status;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class AlertSignalTest : public TarniskRunTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(AlertSignalTest, EndsTheRunWithTheSignalsStatusAndRestoresTheTerminal) {
  const SignalCase& c = GetParam();
  chmod(work_.path().c_str(), 0777);
  chmod(work_.file("times.afm").c_str(), 0200);  // unreadable for the run
  auto pane = start("times.afm");
  wait_for_alert(*pane, "Error FIXTEXT/1001  Open error: times.afm");
  const pid_t run = pid();
  ASSERT_GT(run, 0);  // kill(-1, ...) would reach every process
  ASSERT_EQ(kill(run, c.signo), 0);

  EXPECT_EQ(status(), std::string(c.status) + "\n");
  const std::set<std::string> modes = settings_of(terminal_modes());
  for (const char* mode : {"icanon", "echo", "icrnl", "opost"}) {
    EXPECT_TRUE(modes.count(mode)) << mode << " is off:\n" << terminal_modes();
  }
  EXPECT_EQ(pane->property("#{alternate_on}"), "0");
  EXPECT_EQ(pane->property("#{cursor_flag}"), "1");
  EXPECT_TRUE(pane->wait_for_text("text before the run")) << pane->capture();
  EXPECT_FALSE(find_alert_box(pane->capture()).has_value()) << pane->capture();

  EXPECT_EQ(error_output(), "");
  EXPECT_FALSE(pane->wait_for_text("Input file", 300)) << "no report";
  // As after Quit: the work table stays, closed with its header written.
  EXPECT_EQ(list_dir(work_.path()), (std::vector<std::string>{"afm_data.dbf", "times.afm"}));
  EXPECT_EQ(read_file(work_.file("afm_data.dbf")).size(), 162u + 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, AlertSignalTest,
    ::testing::Values(SignalCase{"Termination", SIGTERM, "143"},
                      SignalCase{"HangUp", SIGHUP, "129"}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xy::test
