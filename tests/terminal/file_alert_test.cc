// Quit, Retry and Default in a real terminal when Tarnisk cannot read its input
// or cannot write an output: it runs as an unprivileged user in a tmux pane,
// in a directory it may write to, while the file in question is root's and
// closed to that user. Retry comes after the test has opened the file up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/terminal/alert_screen.h"
#include "tests/terminal/tarnisk_run.h"
#include "tests/terminal/tmux_pane.h"

namespace xy::test {
namespace {

const char kInputOpenError[] = "Error FIXTEXT/1001  Open error: times.afm";
const char kDocumentationCreateError[] = "Error DELIMTEXT/1004  Create error: times.stx";
const char kTableExportCreateError[] = "Error DELIMTEXT/1004  Create error: times.sub";
const char kReadBackOpenError[] = "Error FILE/1001  Open error: times.sub";
const char kTableCreateError[] = "Error FILE/1004  Create error: times.sub";

const std::vector<std::string> kAllChoices = {"Quit", "Retry", "Default"};

// A documentation file from an earlier run that the user has kept.
const char kOldDocumentation[] = "old documentation\r\n";

// A substitution table from an earlier run, which the wrap reads back in
// place of the export that gave up.
const char kOldTable[] = "old table\r\n";

class FileAlertTest : public TarniskRunTest {
 protected:
  void SetUp() override {
    TarniskRunTest::SetUp();
    if (IsSkipped()) return;
    // Every file that the run makes can be created; only the one that a test
    // closes fails.
    chmod(work_.path().c_str(), 0777);
  }

  // A file of root's in the work directory with `mode`.
  void put_root_file(const std::string& name, const std::string& bytes, mode_t mode) {
    write_file(work_.file(name), bytes);
    chmod(work_.file(name).c_str(), mode);
  }

  // Starts the run with the documentation file there already, read-only, and
  // waits for the alert on it.
  std::unique_ptr<TmuxPane> start_with_read_only_documentation(AlertBox* box) {
    put_root_file("times.stx", kOldDocumentation, 0444);
    auto pane = start("times.afm");
    *box = wait_for_alert(*pane, kDocumentationCreateError);
    EXPECT_EQ(box->text, (std::vector<std::string>{kDocumentationCreateError, kDosError5}));
    EXPECT_EQ(box->choices, kAllChoices);
    return pane;
  }

  // Starts the run with a substitution table there already that the run can
  // neither read nor so replace: the export gives up on it (Default), and
  // the wrap cannot read it back; once that alert shows, the file is made
  // read-only and the read is retried, so that the wrap reads the old table
  // and its own write fails. Waits for the alert on that.
  std::unique_ptr<TmuxPane> start_with_unwritable_wrap(AlertBox* box) {
    put_root_file("times.sub", kOldTable, 0222);
    auto pane = start("times.afm");
    const AlertBox export_box = wait_for_alert(*pane, kTableExportCreateError);
    EXPECT_EQ(export_box.text, (std::vector<std::string>{kTableExportCreateError, kDosError5}));
    click_choice(*pane, export_box, "Default");
    const AlertBox read_box = wait_for_alert(*pane, kReadBackOpenError);
    EXPECT_EQ(read_box.text, (std::vector<std::string>{kReadBackOpenError, kDosError5}));
    EXPECT_EQ(read_box.choices, kAllChoices);
    chmod(work_.file("times.sub").c_str(), 0444);
    click_choice(*pane, read_box, "Retry");

    *box = wait_for_alert(*pane, kTableCreateError);
    EXPECT_EQ(box->text, (std::vector<std::string>{kTableCreateError, kDosError5}));
    EXPECT_EQ(box->choices, kAllChoices);
    return pane;
  }

  static void click_choice(TmuxPane& pane, const AlertBox& box, const std::string& name) {
    const auto it = std::find(box.choices.begin(), box.choices.end(), name);
    ASSERT_NE(it, box.choices.end()) << name;
    pane.click(box.choice_row, box.choice_cols[it - box.choices.begin()] + 1);
  }

  // The run went on to its report.
  static void expect_report_shown(const TmuxPane& pane) {
    EXPECT_TRUE(pane.wait_for_text("Substitution documentation     : times.stx"))
        << pane.capture();
  }
};

TEST_F(FileAlertTest, InputRetriedAfterItIsMadeReadableFinishesWithTheNormalOutputs) {
  chmod(work_.file("times.afm").c_str(), 0200);
  auto pane = start("times.afm");
  const AlertBox box = wait_for_alert(*pane, kInputOpenError);
  EXPECT_EQ(box.text, (std::vector<std::string>{kInputOpenError, kDosError5}));
  EXPECT_EQ(box.choices, kAllChoices);

  chmod(work_.file("times.afm").c_str(), 0644);
  pane->send_keys({"Right", "Enter"});  // Retry
  EXPECT_EQ(status(), "0\n");
  EXPECT_EQ(error_output(), "");
  expect_report_shown(*pane);
  expect_normal_outputs();
}

TEST_F(FileAlertTest, InputDefaultClickedGivesTheOutputsOfAnInputWithoutLines) {
  chmod(work_.file("times.afm").c_str(), 0200);
  auto pane = start("times.afm");
  const AlertBox box = wait_for_alert(*pane, kInputOpenError);
  click_choice(*pane, box, "Default");

  EXPECT_EQ(status(), "0\n");
  EXPECT_EQ(error_output(), "");
  expect_report_shown(*pane);
  expect_outputs_as_for("");
  // No documentation lines; the table has its head and end lines alone.
  EXPECT_EQ(read_file(work_.file("times.stx")), "");
  const std::string table = read_file(work_.file("times.sub"));
  EXPECT_EQ(table.size(), 110u);
  EXPECT_TRUE(table.ends_with("\r\nET\r\n\x1A")) << visible(table);
}

TEST_F(FileAlertTest, ReadOnlyOutputQuitEndsWithStatus1AndLeavesTheWorkTable) {
  AlertBox box;
  auto pane = start_with_read_only_documentation(&box);
  EXPECT_TRUE(quit_highlighted(*pane));
  pane->send_keys({"Enter"});

  EXPECT_EQ(status(), "1\n");
  const std::string err = error_output();
  expect_quit_output(err, std::string(kDocumentationCreateError) + " " + kDosError5);
  EXPECT_NE(err.find("\r\nCalled from ANALYSIS("), std::string::npos) << visible(err);
  EXPECT_EQ(list_dir(work_.path()),
            (std::vector<std::string>{"afm_data.dbf", "times.afm", "times.stx"}));
  EXPECT_EQ(read_file(work_.file("times.stx")), kOldDocumentation);
  EXPECT_FALSE(pane->wait_for_text("Input file", 300)) << "no report after Quit";
}

TEST_F(FileAlertTest, ReadOnlyOutputRetriedAfterItIsMadeWritableFinishesWithWholeOutputs) {
  AlertBox box;
  auto pane = start_with_read_only_documentation(&box);
  chmod(work_.file("times.stx").c_str(), 0666);
  pane->send_keys({"r"});

  EXPECT_EQ(status(), "0\n");
  EXPECT_EQ(error_output(), "");
  expect_report_shown(*pane);
  expect_normal_outputs();
}

TEST_F(FileAlertTest, ReadOnlyOutputDefaultKeepsTheOldFileAndTheRunGoesOn) {
  AlertBox box;
  auto pane = start_with_read_only_documentation(&box);
  pane->send_keys({"Tab", "Tab", "Enter"});  // Default

  EXPECT_EQ(status(), "0\n");
  EXPECT_EQ(error_output(), "");
  expect_report_shown(*pane);
  struct stat st{};
  ASSERT_EQ(stat(work_.file("times.stx").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(read_file(work_.file("times.stx")), kOldDocumentation);
  // The substitution table is whole, and the scratch file is gone.
  expect_outputs_as_for(kTimesAfm, {"times.sub"});
}

TEST_F(FileAlertTest, UnwritableTableQuitEndsWithStatus1AfterTheExport) {
  AlertBox box;
  auto pane = start_with_unwritable_wrap(&box);
  pane->send_keys({"q"});

  EXPECT_EQ(status(), "1\n");
  expect_quit_output(error_output(), std::string(kTableCreateError) + " " + kDosError5);
  EXPECT_EQ(list_dir(work_.path()),
            (std::vector<std::string>{"afm_data.dbf", "times.afm", "times.stx", "times.sub"}));
  EXPECT_EQ(read_file(work_.file("times.sub")), kOldTable);
}

TEST_F(FileAlertTest, UnwritableTableRetriedAfterItIsMadeWritableWrapsTheOldTable) {
  AlertBox box;
  auto pane = start_with_unwritable_wrap(&box);
  chmod(work_.file("times.sub").c_str(), 0666);
  click_choice(*pane, box, "Retry");

  EXPECT_EQ(status(), "0\n");
  EXPECT_EQ(error_output(), "");
  expect_report_shown(*pane);
  expect_outputs_as_for(kTimesAfm, {"times.stx"});
  const std::string table = read_file(work_.file("times.sub"));
  EXPECT_TRUE(table.starts_with("SU:name\r\n")) << visible(table);
  EXPECT_TRUE(table.ends_with(std::string("\r\n") + kOldTable + "ET\r\n\x1A")) << visible(table);
}

TEST_F(FileAlertTest, UnwritableTableDefaultLeavesTheBareExportAndTheRunGoesOn) {
  AlertBox box;
  auto pane = start_with_unwritable_wrap(&box);
  pane->send_keys({"d"});

  EXPECT_EQ(status(), "0\n");
  EXPECT_EQ(error_output(), "");
  expect_report_shown(*pane);
  EXPECT_EQ(list_dir(work_.path()),
            (std::vector<std::string>{"times.afm", "times.stx", "times.sub"}));
  EXPECT_EQ(read_file(work_.file("times.sub")), kOldTable);
}

}  // namespace
}  // namespace xy::test
