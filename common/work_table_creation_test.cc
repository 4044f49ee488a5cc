/*
 * Checks that create_work_table leaves an empty table of each layout with the expected DBF header
 * bytes. It also checks the records the structure file held before deletion, that earlier files
 * are replaced, and that a structure file held elsewhere ends the run with CREATE_DB in the
 * "Called from" line.
 */
#include "common/work_table_creation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/faulty_disk.h"
#include "tests/support/files.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_runtime.h"
#include "tests/support/work_table_files.h"

namespace xy {
namespace {

using test::file_exists;
using test::HeldFile;
using test::kBrisvaj;
using test::kFenwopt;
using test::kMolvent;
using test::kPelvaro;
using test::read_file;
using test::table_file;
using test::undated;
using test::visible;
using test::write_file;

// A Disk that keeps the files that would be deleted, to look at them.
class KeepingDisk : public test::FaultyDisk {
 public:
  // Reports success without deleting, so the test can still read the structure file after
  // create_work_table has let it go.
  bool remove_scratch(const std::string& name, DiskFile&) override {
    removed.push_back(name);
    return true;
  }
  std::vector<std::string> removed;
};

class WorkTableCreationTest : public ::testing::Test {
 protected:
  test::ScopedTempDirEnter dir_;
  test::TestRuntime t_;
  // Declared after the runtime it refers to, so the runtime is built first.
  WorkTable table_{t_.rt};
};

struct LayoutCase {
  const char* table;
  const Layout* layout;
  unsigned header_length;
  unsigned record_length;
};

// Header length is 32 bytes, plus 32 per field, plus the two bytes 0x0D 0x00. Four fields give 162
// and three give 130. Record length is one deletion-flag byte plus the field widths; for kPelvaro
// that is 1 + 256 + 10 + 70 + 4 = 341.
const LayoutCase kLayouts[] = {
    {"afm_data", &kPelvaro, 162, 341},
    {"afm_data", &kMolvent, 130, 320},
    {"enx_data", &kBrisvaj, 130, 304},
    {"dlx_data", &kFenwopt, 130, 165},
};

TEST_F(WorkTableCreationTest, LeavesAnEmptyTableOfEachLayout) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.table);
    create_work_table(t_.rt, table_, c.table, *c.layout);
    EXPECT_FALSE(table_.is_open());
    EXPECT_FALSE(file_exists("tmp_sa1.dbf"));
    const Bytes file = read_file(std::string(c.table) + ".dbf");
    // A table with no records is its header followed by one 0x1A end mark.
    ASSERT_EQ(file.size(), c.header_length + 1u);
    EXPECT_EQ(file[0], '\x03');
    EXPECT_EQ(file.substr(4, 4), Bytes(4, '\0'));  // no records
    // The header length is read little-endian from bytes 8 and 9, and the record length from bytes
    // 10 and 11.
    EXPECT_EQ(static_cast<unsigned char>(file[8]) | static_cast<unsigned char>(file[9]) << 8,
              static_cast<int>(c.header_length));
    EXPECT_EQ(static_cast<unsigned char>(file[10]) | static_cast<unsigned char>(file[11]) << 8,
              static_cast<int>(c.record_length));
    // The 256-byte first field: width 256 as 0x00 in byte 16, 0x01 in byte 17.
    if ((*c.layout)[0].width == 256) {
      // The first field descriptor starts at offset 32. A width of 256 does not fit the length
      // byte alone, so its high byte goes into the decimals byte that follows.
      EXPECT_EQ(file[32 + 16], '\x00');
      EXPECT_EQ(file[32 + 17], '\x01');
    }
    // The last two header bytes are 0x0D 0x00, followed directly by the end mark.
    EXPECT_EQ(file.substr(c.header_length - 2), Bytes("\x0D\x00\x1A", 3));
    EXPECT_EQ(undated(file), table_file(*c.layout, {}));
  }
}

TEST_F(WorkTableCreationTest, StructureFileDescribesTheFields) {
  KeepingDisk keeping;
  test::TestRuntime t(keeping);
  WorkTable table(t.rt);
  create_work_table(t.rt, table, "afm_data", kPelvaro);
  // Only the structure file is deleted; the work table itself stays.
  EXPECT_EQ(keeping.removed, std::vector<std::string>{"tmp_sa1.dbf"});
  // Each 18-byte record is a blank deletion flag, the name padded to 10, the lower-case type, then
  // the width and the decimals, each right-aligned in 3.
  const std::vector<Bytes> records = {
      " LINE      c256  0",
      " SUBSTI    c 10  0",
      " NAME      c 70  0",
      " DEC_NO    c  4  0",
  };
  const Bytes file = read_file("tmp_sa1.dbf");
  EXPECT_EQ(undated(file), table_file(structure_layout(), records)) << visible(file);
  // 162 header bytes, four records of 1 + 10 + 1 + 3 + 3 = 18 bytes, and the end mark.
  EXPECT_EQ(file.size(), 162u + 4 * 18 + 1);
  // The low byte of the record count: four fields give four records.
  EXPECT_EQ(file[4], '\x04');
}

TEST_F(WorkTableCreationTest, ReplacesATableLeftWithRecords) {
  table_.create("afm_data", kPelvaro);
  for (const char* line : {"left over", "from before"}) {
    table_.append_blank();
    table_.store("LINE", line);
  }
  table_.close();
  ASSERT_EQ(read_file("afm_data.dbf").size(), 162u + 2 * 341 + 1);
  // A leftover structure file that is not a table at all is replaced, not opened, so no alert is
  // shown.
  write_file("tmp_sa1.dbf", "an old structure file, not even a table");

  create_work_table(t_.rt, table_, "afm_data", kPelvaro);
  EXPECT_EQ(undated(read_file("afm_data.dbf")), table_file(kPelvaro, {}));
  EXPECT_FALSE(file_exists("tmp_sa1.dbf"));
  EXPECT_TRUE(t_.alert.shown.empty());
}

// The failure shows the routine's label, CREATE_DB, in its "Called from" line.
TEST_F(WorkTableCreationTest, StructureFileHeldElsewhereEndsTheRun) {
  HeldFile held("tmp_sa1.dbf");
  // Default on the create error leaves no table open. The next step that needs one is then refused
  // with Quit as its only choice, which ends the run.
  t_.alert.answers = {Choice::Default};
  EXPECT_THROW(create_work_table(t_.rt, table_, "afm_data", kPelvaro), RunEnded);
  ASSERT_EQ(t_.alert.shown.size(), 2u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error TABLE/1004  Create error: tmp_sa1.dbf", "(DOS Error 32)"}));
  EXPECT_EQ(t_.alert.shown[1].choices, std::vector<Choice>{Choice::Quit});
  EXPECT_NE(t_.error_output.text.find("\r\nCalled from CREATE_DB("), Bytes::npos)
      << visible(t_.error_output.text);
  // The failure comes before the work table is made, so it never appears.
  EXPECT_FALSE(file_exists("afm_data.dbf"));
}

}  // namespace
}  // namespace xy
