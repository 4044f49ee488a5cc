/*
 * Tests the whole-file helpers two ways: on the real disk inside a fresh temporary directory, and
 * through a FaultyDisk set up to fail a chosen operation with a chosen errno. The reading tests
 * check that exactly one final 0x1A is dropped and that open and read failures are reported. The
 * read_written tests check that a read-back gives exactly the written bytes or fails. The writing
 * tests check that exactly one mark is appended, that an existing file is replaced, and that a
 * failed create or write leaves nothing marked as whole.
 */
#include "common/whole_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/faulty_disk.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace xy {
namespace {

using test::DiskOp;
using test::FaultyDisk;
using test::file_exists;
using test::read_file;
using test::visible;
using test::write_file;

// Only one trailing 0x1A goes, and a mark inside the text stays. The NUL case is built with an
// explicit length because a plain literal would end at the NUL. "A\x1A" "B" is split in two
// because "\x1AB" would be read as a single hex escape.
TEST(WholeFileRead, DropsOneFinalEndOfFileMark) {
  test::ScopedTempDirEnter dir;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A\r\n\x1A", "A\r\n"},
      {"A\r\n", "A\r\n"},
      {"A\r\n\x1A\x1A", "A\r\n\x1A"},
      {"\x1A", ""},
      {"A\x1A" "B", "A\x1A" "B"},
      {std::string("A\0B\x1A", 4), std::string("A\0B", 3)},
      {"", ""},
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE("file " + visible(bytes));
    write_file("in.sub", bytes);
    FileFailure failure;
    // read_whole_file resets the failure at its start, so None here shows that no failure happened
    // in this case.
    EXPECT_EQ(visible(read_whole_file(system_disk(), "in.sub", &failure)), visible(text));
    EXPECT_EQ(failure.kind, FileFailure::Kind::None);
  }
}

TEST(WholeFileRead, MissingFileIsEmptyAndReportsTheOpenFailure) {
  test::ScopedTempDirEnter dir;
  FileFailure failure;
  EXPECT_EQ(read_whole_file(system_disk(), "missing.sub", &failure), "");
  EXPECT_EQ(failure.kind, FileFailure::Kind::Open);
  EXPECT_EQ(failure.os_error, ENOENT);
  // The same call without a failure pointer must still give the empty text.
  EXPECT_EQ(read_whole_file(system_disk(), "missing.sub"), "");
}

TEST(WholeFileRead, AFileThatAnotherHolderKeepsExclusivelyCannotBeOpened) {
  test::ScopedTempDirEnter dir;
  write_file("held.sub", "body\x1A");
  int err = 0;
  // The holder must stay alive until the read. While it does, the open is expected to fail with
  // EWOULDBLOCK.
  auto holder = system_disk().open_scratch("held.sub", &err);
  ASSERT_TRUE(holder);
  FileFailure failure;
  EXPECT_EQ(read_whole_file(system_disk(), "held.sub", &failure), "");
  EXPECT_EQ(failure.kind, FileFailure::Kind::Open);
  EXPECT_EQ(failure.os_error, EWOULDBLOCK);
}

TEST(WholeFileRead, FailingReadGivesWhatWasRead) {
  test::ScopedTempDirEnter dir;
  write_file("in.sub", "A\r\n\x1A");
  FaultyDisk disk;
  disk.fail(DiskOp::Read, 1, EIO);
  FileFailure failure;
  // The injected failure comes before any byte arrives, so "what was read" is the empty text.
  EXPECT_EQ(read_whole_file(disk, "in.sub", &failure), "");
  EXPECT_EQ(failure.kind, FileFailure::Kind::Read);
  EXPECT_EQ(failure.os_error, EIO);
}

// A file read back after `written` bytes went into it gives back exactly those
// bytes, or fails: never a text cut short as if it were the whole.
TEST(WholeFileReadWritten, GivesBackExactlyWhatWasWritten) {
  // The exported text is 9 bytes including its mark, and 9 is the count passed to read_written.
  // "Cut short" leaves 4 bytes and "grown" makes 10, so both differ from 9 and are caught by the
  // size check before any read. An injected read failure with errno 0 is expected to count as a
  // read that ends early, which also gives Mismatch.
  const std::string exported = "L1\r\nL2\r\n\x1A";
  struct Case {
    const char* label;
    std::function<void(FaultyDisk&)> meddle;  // after the export, before the read-back
    FileFailure expected;
    Bytes text;
  };
  const std::vector<Case> cases = {
      {"as written", [](FaultyDisk&) {}, {}, "L1\r\nL2\r\n"},
      {"cut short by another program",
       [](FaultyDisk&) { ASSERT_EQ(truncate("times.sub", 4), 0); },
       {FileFailure::Kind::Mismatch, 0}, ""},
      {"grown by another program", [&](FaultyDisk&) { write_file("times.sub", exported + "x"); },
       {FileFailure::Kind::Mismatch, 0}, ""},
      {"a read that ends early", [](FaultyDisk& disk) { disk.fail(DiskOp::Read, 1, 0); },
       {FileFailure::Kind::Mismatch, 0}, ""},
      {"a read that fails", [](FaultyDisk& disk) { disk.fail(DiskOp::Read, 1, EIO); },
       {FileFailure::Kind::Read, EIO}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own directory and FaultyDisk, so files and injected failures do not carry
    // over.
    test::ScopedTempDirEnter dir;
    FaultyDisk disk;
    int err = 0;
    // The file stays open through meddle, so read_written reads back through the same handle after
    // the file changed beneath it.
    auto file = disk.create_exclusive("times.sub", OutputUse::ReadBack, &err);
    ASSERT_NE(file, nullptr) << err;
    ASSERT_EQ(file->write(exported.data(), exported.size(), &err), exported.size());
    c.meddle(disk);
    FileFailure failure;
    EXPECT_EQ(visible(read_written(*file, static_cast<long long>(exported.size()), &failure)),
              visible(c.text));
    EXPECT_EQ(failure.kind, c.expected.kind);
    EXPECT_EQ(failure.os_error, c.expected.os_error);
  }
}

// Even an empty text, or one already ending in 0x1A, gets exactly one more mark.
TEST(WholeFileWrite, AppendsOneEndOfFileMark) {
  test::ScopedTempDirEnter dir;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ET\r\n", "ET\r\n\x1A"},
      {"", "\x1A"},
      {"A\x1A", "A\x1A\x1A"},
      {std::string("\0", 1), std::string("\0\x1A", 2)},
  };
  for (const auto& [text, bytes] : cases) {
    SCOPED_TRACE("text " + visible(text));
    FileFailure failure;
    EXPECT_TRUE(write_whole_file(system_disk(), "out.tbl", text, &failure));
    EXPECT_EQ(failure.kind, FileFailure::Kind::None);
    EXPECT_EQ(visible(read_file("out.tbl")), visible(bytes));
  }
}

TEST(WholeFileWrite, ReplacesALongerFile) {
  test::ScopedTempDirEnter dir;
  write_file("out.tbl", std::string(1000, 'x'));
  // 1000 bytes replaced by 5: no tail of the old file may remain.
  EXPECT_TRUE(write_whole_file(system_disk(), "out.tbl", "ET\r\n"));
  EXPECT_EQ(visible(read_file("out.tbl")), visible("ET\r\n\x1A"));
}

TEST(WholeFileWrite, ExportReadBackAndWrappedEndsInOneMark) {
  test::ScopedTempDirEnter dir;
  write_file("times.sub", "L1\r\nL2\r\n\x1A");
  Bytes body = read_whole_file(system_disk(), "times.sub");
  // Reading drops the mark and writing adds one, so the wrapped file ends in exactly one mark.
  EXPECT_TRUE(write_whole_file(system_disk(), "times.sub", "HEAD\r\n" + body + "ET\r\n"));
  EXPECT_EQ(visible(read_file("times.sub")), visible("HEAD\r\nL1\r\nL2\r\nET\r\n\x1A"));
}

TEST(WholeFileWrite, CreateFailureWritesNothing) {
  test::ScopedTempDirEnter dir;
  FileFailure failure;
  EXPECT_FALSE(write_whole_file(system_disk(), "nodir/out.tbl", "ET\r\n", &failure));
  EXPECT_EQ(failure.kind, FileFailure::Kind::Create);
  EXPECT_EQ(failure.os_error, ENOENT);
  // A missing directory fails the create with ENOENT, and the directory is not made.
  EXPECT_FALSE(file_exists("nodir"));
}

TEST(WholeFileWrite, FileHeldByAnotherRunIsLeftAlone) {
  test::ScopedTempDirEnter dir;
  write_file("out.tbl", "theirs");
  int err = 0;
  auto holder = system_disk().open_scratch("out.tbl", &err);
  ASSERT_TRUE(holder);
  FileFailure failure;
  EXPECT_FALSE(write_whole_file(system_disk(), "out.tbl", "ours", &failure));
  EXPECT_EQ(failure.kind, FileFailure::Kind::Create);
  EXPECT_EQ(failure.os_error, EWOULDBLOCK);
  EXPECT_EQ(read_file("out.tbl"), "theirs");
}

// Only one write call shows that the mark was never tried after the text failed. The file was
// created before the failing write, so it exists but is empty.
TEST(WholeFileWrite, ShortWriteGetsNoMark) {
  test::ScopedTempDirEnter dir;
  FaultyDisk disk;
  disk.fail(DiskOp::Write, 1, ENOSPC);
  FileFailure failure;
  EXPECT_FALSE(write_whole_file(disk, "out.tbl", "ET\r\n", &failure));
  EXPECT_EQ(failure.kind, FileFailure::Kind::Write);
  EXPECT_EQ(failure.os_error, ENOSPC);
  EXPECT_EQ(disk.calls(DiskOp::Write), 1);
  EXPECT_EQ(read_file("out.tbl"), "");
}

}  // namespace
}  // namespace xy
