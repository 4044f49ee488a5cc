/*
 * Tests read_back and write_output in two settings. One is an output that is only a name, as the
 * WrapByName fixture holds it inside a temporary directory it enters. The other is an output held
 * open from its creation, as exported_sub makes it. FaultyDisk makes chosen disk operations fail
 * with a given errno. TestRuntime answers error alerts from a scripted list and records each alert
 * and the error output. A Quit answer, or an alert with no scripted answer left, ends the run with
 * RunEnded, status 1.
 */
#include "common/output_wrap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The output as an export that gave up on creating it leaves it: a name
// alone, which the read-back opens and the write creates.
class WrapByName : public testing::Test {
 protected:
  test::ScopedTempDirEnter dir_;
  // A null file makes read_back open the file by this name and write_output create it.
  OutputFile given_up{"times.sub", nullptr};
};

using ReadBack = WrapByName;
using WriteOutput = WrapByName;

TEST_F(ReadBack, ReadsTheExportWithoutItsMark) {
  write_file("times.sub", "L1\r\n\x1A");
  TestRuntime t;
  // The trailing 0x1A is dropped from the returned text.
  EXPECT_EQ(read_back(t.rt, given_up), "L1\r\n");
  EXPECT_TRUE(t.alert.shown.empty());
}

TEST_F(ReadBack, RetryAfterAnOpenErrorReadsTheFile) {
  write_file("times.sub", "L1\r\n\x1A");
  FaultyDisk disk;
  // As the two alerts and three opens show, the first two opens fail with EACCES, shown as DOS
  // Error 5, and the third succeeds.
  disk.fail(DiskOp::OpenReadBack, 1, EACCES, 2);
  TestRuntime t(disk);
  t.alert.answers = {Choice::Retry, Choice::Retry};
  EXPECT_EQ(read_back(t.rt, given_up), "L1\r\n");
  ASSERT_EQ(t.alert.shown.size(), 2u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1001  Open error: times.sub", "(DOS Error 5)"}));
  EXPECT_EQ(t.alert.shown[0].choices, kAllChoices);
  EXPECT_EQ(disk.calls(DiskOp::OpenReadBack), 3);
}

TEST_F(ReadBack, DefaultAfterAnOpenErrorGivesTheEmptyText) {
  TestRuntime t;
  t.alert.answers = {Choice::Default};
  // No file exists in the fresh directory, so the open fails with DOS Error 2. Default returns the
  // empty text and puts nothing on the error output.
  EXPECT_EQ(read_back(t.rt, given_up), "");
  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1001  Open error: times.sub", "(DOS Error 2)"}));
  EXPECT_EQ(t.error_output.text, "");
}

TEST_F(ReadBack, QuitEndsTheRun) {
  TestRuntime t;
  try {
    read_back(t.rt, given_up);
    FAIL() << "read_back returned after Quit";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.status, 1);
  }
  // Matching at position 0 checks that the error output begins with the message, whose DOS code
  // stands on the same line rather than on a second alert line.
  EXPECT_EQ(t.error_output.text.rfind("\r\nError FILE/1001  Open error: times.sub (DOS Error 2)\r\n", 0),
            0u)
      << visible(t.error_output.text);
}

// After the export gave up, the read-back and the rewrite open the output by
// its name: a plain file only, so a FIFO there holds nothing up.
TEST_F(ReadBack, OutputThatIsNoPlainFileIsNotOpened) {
  ASSERT_EQ(mkfifo("times.sub", 0644), 0);
  TestRuntime t;
  t.alert.answers = {Choice::Default};
  EXPECT_EQ(read_back(t.rt, given_up), "");
  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1001  Open error: times.sub", "(DOS Error 5)"}));
}

TEST_F(WriteOutput, OutputThatIsNoPlainFileIsNotOpened) {
  ASSERT_EQ(mkfifo("times.sub", 0644), 0);
  TestRuntime t;
  t.alert.answers = {Choice::Default};
  write_output(t.rt, given_up, "ET\r\n");
  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1004  Create error: times.sub", "(DOS Error 5)"}));
}

TEST_F(WriteOutput, WritesTheTextAndOneMark) {
  // The hundred bytes already there are not kept: the file ends up holding only the text and its
  // mark.
  write_file("times.sub", std::string(100, 'x'));
  TestRuntime t;
  write_output(t.rt, given_up, "ET\r\n");
  EXPECT_EQ(visible(read_file("times.sub")), visible("ET\r\n\x1A"));
  EXPECT_TRUE(t.alert.shown.empty());
}

TEST_F(WriteOutput, RetryAfterACreateErrorWritesTheFile) {
  FaultyDisk disk;
  // One failing exclusive creation gives one Create error; after Retry, the second creation
  // succeeds.
  disk.fail(DiskOp::CreateExclusive, 1, EACCES);
  TestRuntime t(disk);
  t.alert.answers = {Choice::Retry};
  write_output(t.rt, given_up, "ET\r\n");
  EXPECT_EQ(visible(read_file("times.sub")), visible("ET\r\n\x1A"));
  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1004  Create error: times.sub", "(DOS Error 5)"}));
  EXPECT_EQ(t.alert.shown[0].choices, kAllChoices);
}

TEST_F(WriteOutput, DefaultAfterACreateErrorWritesNothing) {
  FaultyDisk disk;
  disk.fail(DiskOp::CreateExclusive, 1, EACCES);
  TestRuntime t(disk);
  t.alert.answers = {Choice::Default};
  write_output(t.rt, given_up, "ET\r\n");
  EXPECT_FALSE(file_exists("times.sub"));
  EXPECT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.error_output.text, "");
}

TEST_F(WriteOutput, QuitAfterACreateErrorEndsTheRun) {
  FaultyDisk disk;
  disk.fail(DiskOp::CreateExclusive, 1, EACCES);
  TestRuntime t(disk);
  try {
    write_output(t.rt, given_up, "ET\r\n");
    FAIL() << "write_output returned after Quit";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(
      t.error_output.text.rfind("\r\nError FILE/1004  Create error: times.sub (DOS Error 5)\r\n", 0),
      0u)
      << visible(t.error_output.text);
  // After Quit, the error output also names the place the call came from.
  EXPECT_NE(t.error_output.text.find("Called from "), std::string::npos);
  EXPECT_FALSE(file_exists("times.sub"));
}

TEST_F(WriteOutput, ShortWriteOffersQuitAlone) {
  FaultyDisk disk;
  disk.fail(DiskOp::Write, 1, ENOSPC);
  TestRuntime t(disk);
  t.alert.answers = {Choice::Retry};  // not offered, so it cannot be taken
  EXPECT_THROW(write_output(t.rt, given_up, "ET\r\n"), RunEnded);
  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1011  Write error: times.sub", "(DOS Error 112)"}));
  EXPECT_EQ(t.alert.shown[0].choices, std::vector<Choice>{Choice::Quit});
  // The file was created, but its first write failed, so it is left empty.
  EXPECT_EQ(read_file("times.sub"), "");
}

TEST_F(WriteOutput, CancellationComesFirst) {
  TestRuntime t;
  // The flag is set before the call, so the cancellation check throws before any file exists. It
  // is cleared again so that it does not reach later tests.
  set_cancel_requested(true);
  EXPECT_THROW(write_output(t.rt, given_up, "ET\r\n"), RunEnded);
  set_cancel_requested(false);
  EXPECT_FALSE(file_exists("times.sub"));
}

// "times.sub" as the export leaves it: held, with one line and the mark.
OutputFile exported_sub(Disk& disk) {
  int err = 0;
  // written is 5 because it counts both the line and its mark, and read_back must get all five
  // bytes back.
  OutputFile output("times.sub", disk.create_exclusive("times.sub", OutputUse::ReadBack, &err), 5);
  EXPECT_NE(output.file(), nullptr) << err;
  if (output.file()) {
    EXPECT_EQ(output.file()->write("L1\r\n\x1A", 5, &err), 5u);
  }
  return output;
}

// The export's own file, held from its creation: the read-back and the
// rewrite go through it, and nobody else gets at the output until its mark
// is written.
TEST(HeldOutput, IsReadBackAndRewrittenThroughTheHeldFile) {
  test::ScopedTempDirEnter dir;
  TestRuntime t;
  OutputFile output = exported_sub(t.rt.disk());
  ASSERT_NE(output.file(), nullptr);
  // A second disk stands for another run. While the output is held, its shared open fails with
  // EWOULDBLOCK; once write_output lets go, the open succeeds.
  auto other = make_system_disk();
  int err = 0;

  const Bytes exported = read_back(t.rt, output);
  EXPECT_EQ(exported, "L1\r\n");
  EXPECT_EQ(other->open_shared_read("times.sub", &err), nullptr);
  EXPECT_EQ(err, EWOULDBLOCK);

  write_output(t.rt, output, "SU\r\n" + exported + "ET\r\n");
  EXPECT_EQ(output.file(), nullptr);
  EXPECT_NE(other->open_shared_read("times.sub", &err), nullptr) << err;
  EXPECT_EQ(visible(read_file("times.sub")), visible("SU\r\nL1\r\nET\r\n\x1A"));
  EXPECT_TRUE(t.alert.shown.empty());
}

// The read-back takes every byte that the export wrote, or it fails: a read
// that ends early, or a file that another program cut short, never passes
// for the whole export.
TEST(HeldOutput, ReadBackThatEndsEarlyIsAReadFault) {
  test::ScopedTempDirEnter dir;
  FaultyDisk disk;
  TestRuntime t(disk);
  OutputFile output = exported_sub(disk);
  ASSERT_NE(output.file(), nullptr);
  // The first read is made to end early, so fewer than five bytes come back. That is shown as DOS
  // Error 30, and the retried read returns the whole export.
  disk.fail(DiskOp::Read, 1, 0);
  t.alert.answers = {Choice::Retry};
  EXPECT_EQ(read_back(t.rt, output), "L1\r\n");
  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1001  Open error: times.sub", "(DOS Error 30)"}));
  EXPECT_EQ(t.alert.shown[0].choices, kAllChoices);
}

TEST(HeldOutput, OutputCutShortByAnotherProgramEndsTheRun) {
  test::ScopedTempDirEnter dir;
  TestRuntime t;
  OutputFile output = exported_sub(t.rt.disk());
  ASSERT_NE(output.file(), nullptr);
  // Emptied from outside, the held file gives back fewer bytes than were written, which is DOS
  // Error 30. With no answer scripted, the run ends.
  ASSERT_EQ(truncate("times.sub", 0), 0);  // the lock keeps out only those who ask
  try {
    read_back(t.rt, output);
    FAIL() << "read_back returned after Quit";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(
      t.error_output.text.rfind("\r\nError FILE/1001  Open error: times.sub (DOS Error 30)\r\n", 0),
      0u)
      << visible(t.error_output.text);
}

TEST(HeldOutput, ShortRewriteOffersQuitAlone) {
  test::ScopedTempDirEnter dir;
  FaultyDisk disk;
  TestRuntime t(disk);
  int err = 0;
  // No written count is passed, so it is 0. The first write fails with ENOSPC, shown as DOS Error
  // 112, and only Quit is offered.
  OutputFile output("times.sub", disk.create_exclusive("times.sub", OutputUse::ReadBack, &err));
  ASSERT_NE(output.file(), nullptr) << err;
  disk.fail(DiskOp::Write, 1, ENOSPC);
  EXPECT_THROW(write_output(t.rt, output, "ET\r\n"), RunEnded);
  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_EQ(t.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FILE/1011  Write error: times.sub", "(DOS Error 112)"}));
  EXPECT_EQ(t.alert.shown[0].choices, std::vector<Choice>{Choice::Quit});
}

}  // namespace
}  // namespace xy
