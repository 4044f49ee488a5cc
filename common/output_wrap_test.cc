#include "common/output_wrap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/signals.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_runtime.h"

namespace xy {
namespace {

using test::DiskOp;
using test::FaultyDisk;
using test::file_exists;
using test::read_file;
using test::TestRuntime;
using test::visible;
using test::write_file;

const std::vector<Choice> kAllChoices = {Choice::Quit, Choice::Retry, Choice::Default};

TEST(ReadBack, ReadsTheExportWithoutItsMark) {
  test::ScopedTempDirEnter dir;
  write_file("times.sub", "L1\r\n\x1A");
  TestRuntime t;
  EXPECT_EQ(read_back(t.rt, "times.sub"), "L1\r\n");
  EXPECT_TRUE(t.alert.shown.empty());
}

TEST(ReadBack, RetryAfterAnOpenErrorReadsTheFile) {
  test::ScopedTempDirEnter dir;
  write_file("times.sub", "L1\r\n\x1A");
  FaultyDisk disk;
  disk.fail(DiskOp::OpenSharedRead, 1, EACCES, 2);
  TestRuntime t(disk);
  t.alert.answers = {Choice::Retry, Choice::Retry};
  EXPECT_EQ(read_back(t.rt, "times.sub"), "L1\r\n");
  ASSERT_EQ(t.alert.shown.size(), 2u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1001  Open error: times.sub", "(DOS Error 5)"}));
  EXPECT_EQ(t.alert.shown[0].choices, kAllChoices);
  EXPECT_EQ(disk.calls(DiskOp::OpenSharedRead), 3);
}

TEST(ReadBack, DefaultAfterAnOpenErrorGivesTheEmptyText) {
  test::ScopedTempDirEnter dir;
  TestRuntime t;
  t.alert.answers = {Choice::Default};
  EXPECT_EQ(read_back(t.rt, "times.sub"), "");
  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1001  Open error: times.sub", "(DOS Error 2)"}));
  EXPECT_EQ(t.error_output.text, "");
}

TEST(ReadBack, QuitEndsTheRun) {
  test::ScopedTempDirEnter dir;
  TestRuntime t;
  try {
    read_back(t.rt, "times.sub");
    FAIL() << "read_back returned after Quit";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(t.error_output.text.rfind("\r\nError FILE/1001  Open error: times.sub (DOS Error 2)\r\n", 0),
            0u)
      << visible(t.error_output.text);
}

TEST(WriteOutput, WritesTheTextAndOneMark) {
  test::ScopedTempDirEnter dir;
  write_file("times.sub", std::string(100, 'x'));
  TestRuntime t;
  write_output(t.rt, "times.sub", "ET\r\n");
  EXPECT_EQ(visible(read_file("times.sub")), visible("ET\r\n\x1A"));
  EXPECT_TRUE(t.alert.shown.empty());
}

TEST(WriteOutput, RetryAfterACreateErrorWritesTheFile) {
  test::ScopedTempDirEnter dir;
  FaultyDisk disk;
  disk.fail(DiskOp::CreateExclusive, 1, EACCES);
  TestRuntime t(disk);
  t.alert.answers = {Choice::Retry};
  write_output(t.rt, "times.sub", "ET\r\n");
  EXPECT_EQ(visible(read_file("times.sub")), visible("ET\r\n\x1A"));
  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1004  Create error: times.sub", "(DOS Error 5)"}));
  EXPECT_EQ(t.alert.shown[0].choices, kAllChoices);
}

TEST(WriteOutput, DefaultAfterACreateErrorWritesNothing) {
  test::ScopedTempDirEnter dir;
  FaultyDisk disk;
  disk.fail(DiskOp::CreateExclusive, 1, EACCES);
  TestRuntime t(disk);
  t.alert.answers = {Choice::Default};
  write_output(t.rt, "times.sub", "ET\r\n");
  EXPECT_FALSE(file_exists("times.sub"));
  EXPECT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.error_output.text, "");
}

TEST(WriteOutput, QuitAfterACreateErrorEndsTheRun) {
  test::ScopedTempDirEnter dir;
  FaultyDisk disk;
  disk.fail(DiskOp::CreateExclusive, 1, EACCES);
  TestRuntime t(disk);
  try {
    write_output(t.rt, "times.sub", "ET\r\n");
    FAIL() << "write_output returned after Quit";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(
      t.error_output.text.rfind("\r\nError FILE/1004  Create error: times.sub (DOS Error 5)\r\n", 0),
      0u)
      << visible(t.error_output.text);
  EXPECT_NE(t.error_output.text.find("Called from "), std::string::npos);
  EXPECT_FALSE(file_exists("times.sub"));
}

TEST(WriteOutput, ShortWriteOffersQuitAlone) {
  test::ScopedTempDirEnter dir;
  FaultyDisk disk;
  disk.fail(DiskOp::Write, 1, ENOSPC);
  TestRuntime t(disk);
  t.alert.answers = {Choice::Retry};  // not offered, so it cannot be taken
  EXPECT_THROW(write_output(t.rt, "times.sub", "ET\r\n"), RunEnded);
  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1011  Write error: times.sub", "(DOS Error 112)"}));
  EXPECT_EQ(t.alert.shown[0].choices, std::vector<Choice>{Choice::Quit});
  EXPECT_EQ(read_file("times.sub"), "");
}

TEST(WriteOutput, CancellationComesFirst) {
  test::ScopedTempDirEnter dir;
  TestRuntime t;
  set_cancel_requested(true);
  EXPECT_THROW(write_output(t.rt, "times.sub", "ET\r\n"), RunEnded);
  set_cancel_requested(false);
  EXPECT_FALSE(file_exists("times.sub"));
}

}  // namespace
}  // namespace xy
