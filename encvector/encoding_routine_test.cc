// The encoding-vector converter's routine in process, where the disk can
// fail on cue: a read-back of the export that fails is put to the standard
// error handler, never taken for an empty export in silence.
#include "encvector/encoding_routine.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "encvector/enx_table.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_runtime.h"

namespace xy {
namespace {

using test::DiskOp;

// A work table as the import leaves it for the ENX line "Adieresis 142".
void fill_table(WorkTable& table) {
  table.create(kEnxTable, enx_layout());
  table.append_blank();
  table.store("PSNAME", "Adieresis");
  table.store("XYCHRNO", "142");
  table.close();
}

const char kAdieresisLine[] = "\xFF\x82\xAB" "CIA \\$Adieresis$\\" "\x8E" "\\" "\xFF\x82\x7F" ";*;";

TEST(EncodingRoutineTest, FailingReadBackIsRetried) {
  test::ScopedTempDirEnter tmp;
  test::FaultyDisk disk;
  test::TestRuntime t(disk);
  WorkTable table(t.rt);
  fill_table(table);
  disk.fail(DiskOp::Read, disk.calls(DiskOp::Read) + 1, EIO);
  t.alert.answers = {Choice::Retry};

  xy::Run run{t.rt, table, "cp850.enx", {"cp850.rln"}, false};
  write_encoding_routine(run, Site::current());

  ASSERT_EQ(t.alert.shown.size(), 1u);
  EXPECT_NE(t.alert.shown[0].lines[0].find("Open error: cp850.rln"), std::string::npos);
  const std::string empty = test::read_fixture("brisvaj/empty.rln");
  const std::string expected =
      empty.substr(0, 21) + kAdieresisLine + "\r\n" + empty.substr(23);
  EXPECT_EQ(test::visible(test::read_file("cp850.rln")), test::visible(expected));
  EXPECT_EQ(t.console.text, "");
}

TEST(EncodingRoutineTest, FailingReadBackEndsTheRunOnQuit) {
  test::ScopedTempDirEnter tmp;
  test::FaultyDisk disk;
  test::TestRuntime t(disk);
  WorkTable table(t.rt);
  fill_table(table);
  disk.fail(DiskOp::Read, disk.calls(DiskOp::Read) + 1, EIO);

  xy::Run run{t.rt, table, "cp850.enx", {"cp850.rln"}, false};
  try {
    write_encoding_routine(run, Site::current());
    FAIL() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  EXPECT_NE(t.error_output.text.find("Open error: cp850.rln (DOS Error 29)"), std::string::npos)
      << test::visible(t.error_output.text);
  EXPECT_NE(t.error_output.text.find("Called from MAKE_RLN("), std::string::npos);
}

}  // namespace
}  // namespace xy
