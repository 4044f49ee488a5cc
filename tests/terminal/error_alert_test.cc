// The standard error handler's alert with a real converter in a real terminal:
// Tarnisk runs as an unprivileged user in a tmux pane, in a directory where it
// cannot create its scratch files or beside an input it cannot read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/terminal/alert_screen.h"
#include "tests/terminal/tmux_pane.h"

namespace xy::test {
namespace {

const char kAfm[] =
    "StartFontMetrics 2.0\r\n"
    "FontName Times-Roman\r\n"
    "StartCharMetrics 3\r\n"
    "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;\r\n"
    "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;\r\n"
    "C 92 ; WX 278 ; N backslash ; B -9 -14 287 676 ;\r\n"
    "EndCharMetrics\r\n"
    "EndFontMetrics\r\n";

const char kCreateError[] = "Error TABLE/1004  Create error: tmp_sa1.dbf";
const char kDosError5[] = "(DOS Error 5)";

std::string regex_escaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// The error output after Quit: CR LF, the message (and " (DOS Error n)"),
// then CR LF and "Called from NAME(line)  " for every active routine out to
// MAIN, and nothing after the last.
void expect_quit_output(const std::string& err, const std::string& message) {
  static const std::string routine = R"(\r\nCalled from [A-Z_]+\([0-9]+\)  )";
  const std::regex form("\r\n" + regex_escaped(message) + "(" + routine + ")+");
  EXPECT_TRUE(std::regex_match(err, form)) << visible(err);
  const std::string last = err.substr(err.rfind("\r\n") + 2);
  EXPECT_EQ(last.rfind("Called from MAIN(", 0), 0u) << visible(err);
}

class ErrorAlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    if (geteuid() != 0) GTEST_SKIP() << "running as an unprivileged user needs root";
    // The build directory may be out of that user's reach.
    program_ = bin_.file("tarnisk");
    std::filesystem::copy_file(TARNISK_PROGRAM, program_);
    chmod(program_.c_str(), 0755);
    write_file(work_.file("times.afm"), kAfm);
    chmod(work_.file("times.afm").c_str(), 0644);
  }

  // Starts Tarnisk on `input` as uid 65534 in the work directory, in a pane
  // of its own; `tag` names its status and error output files.
  std::unique_ptr<TmuxPane> start(const std::string& input, const std::string& tag = "run") {
    const std::string command =
        "echo 'text before the run'; setpriv --reuid=65534 --regid=65534 --clear-groups " +
        shell_quote(program_) + " " + shell_quote(input) + " 2>" +
        shell_quote(out_.file(tag + ".err")) + "; echo $? > " +
        shell_quote(out_.file(tag + ".status")) + "; exec sleep 600";
    auto pane = std::make_unique<TmuxPane>(100, 30, command, work_.path());
    EXPECT_TRUE(pane->started());
    return pane;
  }

  static AlertBox wait_for_alert(const TmuxPane& pane, const std::string& first_line) {
    std::string screen;
    const bool shown = pane.wait_for([&](const std::string& s) {
      screen = s;
      return shows_alert(s, first_line);
    });
    EXPECT_TRUE(shown) << "no alert \"" << first_line << "\"; the screen:\n" << screen;
    return find_alert_box(screen).value_or(AlertBox{});
  }

  // The first box on the screen once one is there.
  static AlertBox wait_for_any_alert(const TmuxPane& pane) {
    std::string screen;
    const bool shown = pane.wait_for([&](const std::string& s) {
      screen = s;
      return find_alert_box(s).has_value();
    });
    EXPECT_TRUE(shown) << "no alert; the screen:\n" << screen;
    return find_alert_box(screen).value_or(AlertBox{});
  }

  static bool quit_highlighted(const TmuxPane& pane) {
    return pane.wait_for([](const std::string& s) { return s.find("\x1b[7m Quit ") != s.npos; },
                         true);
  }

  std::string status(const std::string& tag = "run") {
    return wait_for_file(out_.file(tag + ".status"));
  }
  std::string error_output(const std::string& tag = "run") {
    return read_file(out_.file(tag + ".err"));
  }

  // What Tarnisk writes for the same input when nothing goes wrong.
  void expect_normal_outputs() {
    ScopedTempDir reference;
    write_file(reference.file("times.afm"), kAfm);
    RunOptions options;
    options.dir = reference.path();
    ASSERT_EQ(run_program("tarnisk", {"times.afm"}, options).status, 0);
    EXPECT_EQ(list_dir(work_.path()), list_dir(reference.path()));
    for (const char* name : {"times.stx", "times.sub"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(read_file(work_.file(name)), read_file(reference.file(name)));
    }
  }

  ScopedTempDir bin_, work_, out_;
  std::string program_;
};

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
  write_file(work_.file("locked.afm"), kAfm);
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
