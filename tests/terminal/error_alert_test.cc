// The standard error handler's alert with a real converter in a real terminal:
// Tarnisk runs as an unprivileged user in a tmux pane, in a directory where it
// cannot create its scratch files or beside an input it cannot read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/terminal/alert_screen.h"
#include "tests/terminal/tarnisk_run.h"
#include "tests/terminal/tmux_pane.h"

namespace xy::test {
namespace {

const char kCreateError[] = "Error TABLE/1004  Create error: tmp_sa1.dbf";

using ErrorAlertTest = TarniskRunTest;

TEST_F(ErrorAlertTest, QuitInAnUnwritableDirectoryEndsWithStatus1AndTheMessage) {
  chmod(work_.path().c_str(), 0555);
  auto pane = start("times.afm");
  const AlertBox box = wait_for_alert(*pane, kCreateError);
  EXPECT_EQ(box.text, (std::vector<std::string>{kCreateError, kDosError5}));
  EXPECT_EQ(box.choices, (std::vector<std::string>{"Quit", "Retry", "Default"}));
  EXPECT_TRUE(quit_highlighted(*pane));

  pane->send_keys({"q"});
  EXPECT_EQ(status(), "1\n");
  const std::string err = error_output();
  expect_quit_output(err, std::string(kCreateError) + " " + kDosError5);
  EXPECT_NE(err.find("\r\nCalled from CREATE_DB("), std::string::npos) << visible(err);
  EXPECT_EQ(list_dir(work_.path()), (std::vector<std::string>{"times.afm"}));
  EXPECT_FALSE(pane->wait_for_text("Input file", 300)) << "no report after Quit";
}

TEST_F(ErrorAlertTest, QuitLeavesTheScratchFilesThatExist) {
  chmod(work_.path().c_str(), 0777);
  chmod(work_.file("times.afm").c_str(), 0);  // unreadable for the program
  auto pane = start("times.afm");
  const AlertBox box = wait_for_any_alert(*pane);
  ASSERT_EQ(box.text.size(), 2u);
  EXPECT_TRUE(std::regex_match(box.text[0], std::regex("Error [A-Z]+/1001  Open error: times\\.afm")))
      << box.text[0];
  EXPECT_EQ(box.text[1], kDosError5);
  EXPECT_EQ(box.choices, (std::vector<std::string>{"Quit", "Retry", "Default"}));

  pane->send_keys({"Left", "Left", "Left", "Enter"});  // round to Quit
  EXPECT_EQ(status(), "1\n");
  expect_quit_output(error_output(), box.text[0] + " " + kDosError5);
  // The work table stays, closed with its header written; the structure file
  // was gone before the import.
  EXPECT_EQ(list_dir(work_.path()), (std::vector<std::string>{"afm_data.dbf", "times.afm"}));
  EXPECT_EQ(read_file(work_.file("afm_data.dbf")).size(), 162u + 1u);
}

TEST_F(ErrorAlertTest, RetryAfterTheDirectoryIsMadeWritableFinishesTheRun) {
  chmod(work_.path().c_str(), 0555);
  auto pane = start("times.afm");
  wait_for_alert(*pane, kCreateError);

  // Retry while nothing has changed fails again: the handler starts over with
  // a fresh box, its first choice highlighted.
  pane->send_keys({"Right"});
  ASSERT_TRUE(pane->wait_for([](const std::string& s) { return s.find("\x1b[7m Retry ") != s.npos; },
                             true));
  pane->send_keys({"Enter"});
  EXPECT_TRUE(quit_highlighted(*pane));
  const AlertBox box = wait_for_alert(*pane, kCreateError);

  chmod(work_.path().c_str(), 0777);
  pane->click(box.choice_row, box.choice_cols[1] + 1);  // on "Retry"
  EXPECT_EQ(status(), "0\n");
  EXPECT_EQ(error_output(), "");
  expect_normal_outputs();

  // The text from before the run is back where it was, and the report
  // follows it after one empty row.
  ASSERT_TRUE(pane->wait_for_text("Substitution documentation"));
  const std::vector<std::string> rows = screen_rows(pane->capture());
  const std::vector<std::string> expected = {
      "text before the run",
      "",
      "TARNISK - make XyWrite PostScript substitution tables",
      "Input file                     : times.afm",
      "Substitution table             : times.sub",
      "Substitution documentation     : times.stx",
  };
  ASSERT_GE(rows.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + expected.size()), expected);
}

TEST_F(ErrorAlertTest, DefaultGoesOnToWorkareaNotInUseWithQuitAlone) {
  chmod(work_.path().c_str(), 0555);
  auto pane = start("times.afm");
  wait_for_alert(*pane, kCreateError);
  pane->send_keys({"Tab", "Tab", "Enter"});  // Default

  std::string screen;
  ASSERT_TRUE(pane->wait_for([&](const std::string& s) {
    screen = s;
    std::optional<AlertBox> box = find_alert_box(s);
    return box && !box->text.empty() && box->text[0].find("Workarea not in use") != s.npos;
  })) << screen;
  const AlertBox box = *find_alert_box(screen);
  ASSERT_EQ(box.text.size(), 1u) << "no DOS error line";
  EXPECT_TRUE(std::regex_match(box.text[0], std::regex("Error [A-Z]+/2001  Workarea not in use.*")))
      << box.text[0];
  EXPECT_EQ(box.choices, (std::vector<std::string>{"Quit"}));

  // Esc does not get past an alert: it comes back.
  pane->send_keys({"Escape"});
  wait_for_alert(*pane, box.text[0]);
  pane->send_keys({"Space"});
  EXPECT_EQ(status(), "1\n");
  expect_quit_output(error_output(), box.text[0]);
}

TEST_F(ErrorAlertTest, SecondRunWhileTheFirstHoldsTheWorkTableGetsDosError32) {
  chmod(work_.path().c_str(), 0777);
  write_file(work_.file("locked.afm"), kTimesAfm);
  chmod(work_.file("locked.afm").c_str(), 0);  // the first run waits at its import
  auto first = start("locked.afm", "first");
  const AlertBox first_box = wait_for_any_alert(*first);
  ASSERT_FALSE(first_box.text.empty());
  EXPECT_NE(first_box.text[0].find("Open error: locked.afm"), std::string::npos);

  auto second = start("times.afm", "second");
  const AlertBox box = wait_for_alert(*second, "Error TABLE/1004  Create error: afm_data.dbf");
  EXPECT_EQ(box.text.size() > 1 ? box.text[1] : "", "(DOS Error 32)");
  EXPECT_EQ(box.choices, (std::vector<std::string>{"Quit", "Retry", "Default"}));

  // Once the first run has quit and let go of the table, Retry succeeds.
  first->send_keys({"q"});
  EXPECT_EQ(status("first"), "1\n");
  second->send_keys({"r"});
  EXPECT_EQ(status("second"), "0\n");
  EXPECT_EQ(error_output("second"), "");
  std::filesystem::remove(work_.file("locked.afm"));
  expect_normal_outputs();
}

}  // namespace
}  // namespace xy::test
