/*
 * Tests WorkTable through the files it writes and reads in a fresh temporary directory: table
 * bytes, fixed and blank-delimited imports, exports, navigation, deletion and pack, the key index
 * and locate, and failure handling. The fixture's FaultyDisk feeds the runtime, so a test can make
 * chosen disk calls fail. The test alert answers from a queued list and records each alert's lines
 * and choices. The helpers row, rows and order walk the current order with go_top and skip, so
 * they leave the table at the end position.
 */
#include "common/work_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "common/signals.h"
#include "common/text.h"
#include "common/work_table_creation.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/files.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_runtime.h"
#include "tests/support/work_table_files.h"

namespace xy {
namespace {

using test::DiskOp;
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

// 256 + 10 + 70 + 4, the field widths the structure file lists for kPelvaro.
constexpr std::size_t kPelvaroWidth = 340;  // sum of the field widths

// Mirrors what store does: the value is cut to `width` and padded with blanks.
Bytes pad(BytesView text, std::size_t width) {
  Bytes out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// n bytes that differ from their neighbours, so a shifted column shows.
Bytes numbered(std::size_t n) {
  Bytes out;
  // Cycles through the 90 bytes from '!' to 'z', so any shift of fewer than 90 bytes changes the
  // comparison.
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>('!' + i % 90));
  return out;
}

// Molvent's key of a record: its scaled width, "***" and blanks counting 0.
double width_key(const WorkTable& table) {
  const Bytes w = table.field("WIDTH");
  // A field holding "***" gives key 0 without being parsed.
  if (w.find('*') != Bytes::npos) return 0;
  // strtod of an all-blank field converts nothing and returns 0; " 90" gives 90 and "-10" gives
  // -10.
  return std::strtod(w.c_str(), nullptr);
}

class WorkTableTest : public ::testing::Test {
 protected:
  // The cancel request is shared by the process, so a test that sets it must not leave it set for
  // the next one.
  ~WorkTableTest() override { set_cancel_requested(false); }

  // Every field of the current record, back to back.
  Bytes row() const {
    Bytes out;
    for (const FieldDef& f : table_.layout()) out += table_.field(f.name);
    return out;
  }

  // All records of the current order.
  std::vector<Bytes> rows() {
    std::vector<Bytes> out;
    for (table_.go_top(); !table_.eof(); table_.skip(1)) out.push_back(row());
    return out;
  }

  // Record numbers in the current order.
  std::vector<long> order() {
    std::vector<long> out;
    for (table_.go_top(); !table_.eof(); table_.skip(1)) out.push_back(table_.recno());
    return out;
  }

  // Appends one record per entry, storing the given fields in layout order.
  void add(const std::vector<std::vector<Bytes>>& records) {
    for (const auto& values : records) {
      table_.append_blank();
      // Records given fewer values than the layout has fields keep the remaining fields blank.
      for (std::size_t i = 0; i < values.size(); ++i)
        table_.store(table_.layout()[i].name, values[i]);
    }
  }

  void build_width_index() {
    // The key reads the record that is current while the index is being built.
    table_.build_index("width_or.ntx", [this] { return width_key(table_); });
  }

  // Declared first, so the temporary directory is entered before the disk, runtime and table are
  // built, and is left only after they are gone.
  test::ScopedTempDirEnter dir_;
  test::FaultyDisk disk_;
  // The runtime does its disk calls through `disk_`, which is what lets disk_.fail arrange
  // failures.
  test::TestRuntime t_{disk_};
  WorkTable table_{t_.rt};
};

// --- the table file --------------------------------------------------------

TEST_F(WorkTableTest, HeaderDateIsToday) {
  const std::time_t before = std::time(nullptr);
  table_.create("afm_data", kFenwopt);
  table_.close();
  const std::time_t after = std::time(nullptr);
  const Bytes file = read_file("afm_data.dbf");
  // The DBF date is three bytes: years since 1900, month, and day of month.
  auto date_of = [](std::time_t t) {
    std::tm tm = {};
    localtime_r(&t, &tm);
    return Bytes{static_cast<char>(tm.tm_year), static_cast<char>(tm.tm_mon + 1),
                 static_cast<char>(tm.tm_mday)};
  };
  const Bytes written = file.substr(1, 3);
  // Accepting the date at either end of the test covers a run that crosses midnight.
  EXPECT_TRUE(written == date_of(before) || written == date_of(after)) << visible(written);
}

TEST_F(WorkTableTest, FileHoldsRecordsWithDeletionFlags) {
  table_.create("dlx_data", kFenwopt);
  // The third record stores only its first field, which begins with a NUL byte.
  add({{"first", "65", "A"}, {"second\xFF", "", "x"}, {Bytes("\0third", 6)}});
  table_.go_top();
  table_.skip(1);
  // skip(1) from the top makes the second record current, so only that one is marked.
  table_.mark_deleted();
  table_.close();
  // A deleted record starts with '*' and a live one with a blank. CHRNO is 4 wide, so "65" becomes
  // "65  ".
  const std::vector<Bytes> records = {
      " " + pad("first", 80) + "65  " + pad("A", 80),
      "*" + pad("second\xFF", 80) + "    " + pad("x", 80),
      " " + pad(Bytes("\0third", 6), 80) + "    " + pad("", 80),
  };
  const Bytes file = read_file("dlx_data.dbf");
  EXPECT_EQ(undated(file), table_file(kFenwopt, records));
  // The 130-byte header, three records of 1 + 80 + 4 + 80 = 165 bytes, and the end mark.
  EXPECT_EQ(file.size(), 130u + 3 * 165 + 1);
  EXPECT_EQ(file.back(), '\x1A');
}

TEST_F(WorkTableTest, OpenReadsBackWhatCloseWrote) {
  table_.create("afm_data", kMolvent);
  // After add, the last appended record is current, so mark_deleted marks the second.
  add({{"a", " 90", Bytes("n\0\xFF", 3)}, {"b", "***", "m"}});
  table_.mark_deleted();
  table_.close();

  table_.open("afm_data");
  ASSERT_TRUE(table_.is_open());
  // Opening puts the table at its first record, whatever was current before close.
  EXPECT_EQ(table_.recno(), 1);  // the first record is current
  EXPECT_EQ(table_.record_count(), 2);
  EXPECT_FALSE(table_.deleted());
  EXPECT_EQ(table_.field("NAME"), pad(Bytes("n\0\xFF", 3), 60));
  table_.skip(1);
  EXPECT_TRUE(table_.deleted());
  EXPECT_EQ(table_.field("WIDTH"), "***");
  ASSERT_EQ(table_.layout().size(), 3u);
  EXPECT_EQ(table_.layout()[0].width, 256);

  // Opening again closes first; a table never changed is left as it was.
  const Bytes before = read_file("afm_data.dbf");
  table_.open("afm_data");
  table_.close();
  // Open and close with nothing stored in between leave the file byte for byte as it was.
  EXPECT_EQ(read_file("afm_data.dbf"), before);
}

TEST_F(WorkTableTest, OpenOfAnEmptyTableStandsAtTheEnd) {
  table_.create("afm_data", kPelvaro);
  table_.close();
  table_.open("afm_data");
  EXPECT_TRUE(table_.eof());
  // With no records the end position is record 1, that is records + 1.
  EXPECT_EQ(table_.recno(), 1);
}

TEST_F(WorkTableTest, RecordCountBeyondSixteenBits) {
  Bytes input;
  for (int i = 0; i < 70000; ++i) input += "line\r\n";
  write_file("in.dlx", input);
  table_.create("dlx_data", kFenwopt);
  table_.import_fixed("in.dlx");
  table_.close();
  const Bytes file = read_file("dlx_data.dbf");
  // 70000 is 0x00011170, stored little-endian in four bytes, so it goes past what a 16-bit count
  // could hold.
  EXPECT_EQ(file.substr(4, 4), Bytes("\x70\x11\x01\x00", 4));  // 70000
  EXPECT_EQ(file.size(), 130u + 70000u * 165 + 1);
}

// --- fixed-width import ----------------------------------------------------

struct FixedCase {
  const char* name;
  Bytes input;
  std::vector<Bytes> lines;  // each laid across the fields
};

TEST_F(WorkTableTest, FixedWidthImportCutsLinesAtCrLfOnly) {
  const Bytes l300 = numbered(300);
  const Bytes l400 = numbered(400);
  // Only CR LF ends a line; a lone CR or LF is data. A 0x1A is dropped only when it is the very
  // last byte of the file, so of two trailing marks the first stays as a line of its own. A last
  // line needs no CR LF. A line is cut at kPelvaroWidth bytes, and the rest of it does not start a
  // new record.
  const FixedCase cases[] = {
      {"afm line",
       "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;\r\n",
       {"C 65 ; WX 722 ; N A ; B 15 0 706 674 ;"}},
      {"300 bytes", l300 + "\r\n", {l300}},
      {"400 bytes then next", l400 + "\r\nnext\r\n", {l400.substr(0, kPelvaroWidth), "next"}},
      {"lf alone is data", "a\nb\n", {"a\nb\n"}},
      {"cr alone is data", "a\rb\r\n\r", {"a\rb", "\r"}},
      {"cr before cr lf", "\r\r\n", {"\r"}},
      {"empty file", "", {}},
      {"cr lf alone", "\r\n", {""}},
      {"no line end", "abc", {"abc"}},
      {"cr lf", "abc\r\n", {"abc"}},
      {"cr lf and eof mark", "abc\r\n\x1A", {"abc"}},
      {"eof mark", "abc\x1A", {"abc"}},
      {"blank line last", "abc\r\n\r\n", {"abc", ""}},
      {"0x1a inside", "a\032b\r\n", {"a\032b"}},  // \032 is 0x1A
      {"only the eof mark", "\x1A", {}},
      {"two eof marks", "\x1A\x1A", {"\x1A"}},
      {"eof mark on a line", "x\r\n\x1A\r\n", {"x", "\x1A"}},
      {"tab nul and high bytes", Bytes("a\tb\0c\x80\xFF\r\n", 9), {Bytes("a\tb\0c\x80\xFF", 7)}},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("in.afm", c.input);
    // Each case creates the table again, replacing the file, so no records carry over from the
    // case before.
    table_.create("afm_data", kPelvaro);
    table_.import_fixed("in.afm");
    std::vector<Bytes> expected;
    // Each line fills the record's 340 bytes across all fields and is blank-padded.
    for (const Bytes& line : c.lines) expected.push_back(pad(line, kPelvaroWidth));
    EXPECT_EQ(rows(), expected);
  }
  EXPECT_TRUE(t_.alert.shown.empty());
}

// The 300-byte first line gives LINE bytes 0–255 and SUBSTI bytes 256–265. NAME takes bytes
// 266–299 followed by 36 blanks, and DEC_NO stays blank. The 400-byte second line, which has no
// line end, puts bytes 336–339 into DEC_NO.
TEST_F(WorkTableTest, FixedWidthImportLaysTheLineAcrossTheFields) {
  const Bytes l300 = numbered(300);
  write_file("in.afm", l300 + "\r\n" + numbered(400));
  table_.create("afm_data", kPelvaro);
  table_.import_fixed("in.afm");
  table_.go_top();
  EXPECT_EQ(table_.field("LINE"), l300.substr(0, 256));
  EXPECT_EQ(table_.field("SUBSTI"), l300.substr(256, 10));
  EXPECT_EQ(table_.field("NAME"), l300.substr(266, 34) + Bytes(36, ' '));
  EXPECT_EQ(table_.field("DEC_NO"), "    ");
  table_.skip(1);
  EXPECT_EQ(table_.field("DEC_NO"), numbered(340).substr(336, 4));
  EXPECT_EQ(table_.record_count(), 2);
}

TEST_F(WorkTableTest, ImportAppendsToWhatTheTableHolds) {
  write_file("in.afm", "new\r\n");
  table_.create("afm_data", kFenwopt);
  add({{"old"}});
  table_.import_fixed("in.afm");
  // Fenwopt's fields total 80 + 4 + 80 = 164 bytes.
  EXPECT_EQ(rows(), (std::vector<Bytes>{pad("old", 164), pad("new", 164)}));
}

// The input is read a megabyte at a time: a CR LF split between two reads, a
// line longer than one read and the end mark after them give the lines a
// small file would.
TEST_F(WorkTableTest, ImportOfALargeFileCutsTheSameLines) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // With its CR LF, `first` ends at byte kMiB + 1, which puts the LF at the start of the second
  // megabyte.
  const Bytes first(kMiB - 1, 'a');       // its CR ends the first megabyte
  // Starting at kMiB + 1, this line's CR lands at byte 4 MiB − 1, the last byte of the fourth
  // read. The line itself spans more than one read.
  const Bytes second = numbered(3 * kMiB - 2);  // its CR ends the fourth
  write_file("in.dlx", first + "\r\n" + second + "\r\n\r\r\nlast\x1A");
  table_.create("dlx_data", kFenwopt);
  table_.import_fixed("in.dlx");
  // "\r\r\n" yields one line holding a CR, and the trailing 0x1A after "last" is dropped.
  EXPECT_EQ(rows(), (std::vector<Bytes>{pad(first, 164), pad(second, 164), pad("\r", 164),
                                        pad("last", 164)}));
}

// --- blank-delimited import ------------------------------------------------

struct DelimitedCase {
  const char* name;
  Bytes input;
  std::vector<std::vector<Bytes>> records;  // PSNAME, XYCHRNO, XYCODE
};

TEST_F(WorkTableTest, BlankDelimitedImportSplitsAtBlanksOnly) {
  const Bytes token30 = numbered(30);
  const Bytes token300 = numbered(300);
  // Tokens are split at runs of blanks, with leading blanks skipped and tokens past the third
  // dropped. Tabs, quotes, commas, LF and a 0x1A that is not the file's last byte all stay inside
  // tokens. A token is cut to its field width: 256, 27 or 20. A CR LF ends a record, and an empty
  // or all-blank line gives an all-blank record.
  const DelimitedCase cases[] = {
      {"two tokens", "Adieresis 142\r\n", {{"Adieresis", "142", ""}}},
      {"extra token dropped", "  bullet   0   xB  extra\r\n", {{"bullet", "0", "xB"}}},
      {"bar is no separator", "germandbls|sharp-s 225", {{"germandbls|sharp-s", "225", ""}}},
      {"long second token", "n " + token30 + " code\r\n", {{"n", token30.substr(0, 27), "code"}}},
      {"long first token", token300 + " 1", {{token300.substr(0, 256), "1", ""}}},
      {"tab is a token byte", "a\tb 1", {{"a\tb", "1", ""}}},
      {"quotes are token bytes", "\"two words\" 5", {{"\"two", "words\"", "5"}}},
      {"commas too", "a,b;c 1\x1A", {{"a,b;c", "1", ""}}},
      {"lf inside a token", "p q\nr s\r\n", {{"p", "q\nr", "s"}}},
      {"0x1a inside", "a\x1A 1\r\n", {{"a\x1A", "1", ""}}},
      {"nul and 0xff", Bytes("\0 \xFF", 3), {{Bytes(1, '\0'), "\xFF", ""}}},
      {"empty and blank lines", "\r\n   \r\nx 1", {{"", "", ""}, {"", "", ""}, {"x", "1", ""}}},
      {"blank last line", "x 1\r\n   ", {{"x", "1", ""}, {"", "", ""}}},
      {"empty file", "", {}},
  };
  for (const DelimitedCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("in.enx", c.input);
    table_.create("enx_data", kBrisvaj);
    table_.import_delimited("in.enx");
    std::vector<Bytes> expected;
    // The three Brisvaj fields are 256, 27 and 20 wide.
    for (const auto& r : c.records)
      expected.push_back(pad(r[0], 256) + pad(r[1], 27) + pad(r[2], 20));
    EXPECT_EQ(rows(), expected);
  }
  EXPECT_TRUE(t_.alert.shown.empty());
}

// --- blank-delimited export ------------------------------------------------

TEST_F(WorkTableTest, ExportTrimsTrailingBlanksAndKeepsLeadingOnes) {
  table_.create("afm_data", kPelvaro);
  add({{"", " =\\040", "space", " 32"}, {"", "A=\\101", "A", ""}, {"", "", "", ""}});
  // Field names are matched in any case and written in the order listed, not in layout order.
  table_.export_delimited("out.stx", {"DEC_NO", "SUBSTI", "name"});
  // Leading blanks such as " 32" survive and only trailing ones are trimmed. The third record
  // trims to an empty line that still gets its CR LF.
  EXPECT_EQ(read_file("out.stx"), " 32  =\\040 space\r\nA=\\101 A\r\n\r\n\x1A");
  // Export walks the table, so it ends at the end position.
  EXPECT_TRUE(table_.eof());
}

TEST_F(WorkTableTest, ExportWritesTwoBlanksAroundAnEmptyMiddleField) {
  table_.create("dlx_data", kFenwopt);
  add({{"a", "", "c"}, {"", "", "c"}, {"a", "", ""}});
  table_.export_delimited("out.cod", {"INPUT", "CHRNO", "OUTPUT"});
  // An empty first field gives no blank; every later one does.
  EXPECT_EQ(read_file("out.cod"), "a  c\r\nc\r\na  \r\n\x1A");
}

TEST_F(WorkTableTest, ExportWritesEveryByteAsItIs) {
  table_.create("dlx_data", kFenwopt);
  // Twelve bytes that include NUL, CR, LF, 0x1A, high bytes, quotes and a blank. All are written
  // unchanged and nothing is quoted or escaped.
  const Bytes raw("\0\r\n\x1A\x80\xFF\"q\" \\x", 12);
  add({{raw, "1"}});
  table_.export_delimited("out.cod", {"input", "Chrno"});
  EXPECT_EQ(read_file("out.cod"), raw + " 1\r\n\x1A");
}

TEST_F(WorkTableTest, ExportLeavesOutDeletedRecordsAndFollowsTheCondition) {
  table_.create("dlx_data", kFenwopt);
  add({{"one"}, {"two"}, {"three"}, {"four"}});
  table_.go_top();
  table_.skip(1);
  table_.mark_deleted();  // "two" meets the condition below but is deleted
  // The condition reads the current record. "two" passes it but is left out for being deleted, and
  // "one" fails it.
  table_.export_delimited("out.cod", {"INPUT"}, [this] {
    const Bytes v = table_.field("INPUT");
    return v[0] == 't' || v[0] == 'f';
  });
  EXPECT_EQ(read_file("out.cod"), "three\r\nfour\r\n\x1A");
}

TEST_F(WorkTableTest, ExportWithNothingToWriteLeavesAnEmptyFile) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    Condition condition;
  };
  const Case cases[] = {
      {"empty table", [] {}, {}},
      {"condition never true",
       [this] {
         add({{"a"}, {"b"}});
       },
       [] { return false; }},
      {"every record deleted",
       [this] {
         add({{"a"}, {"b"}});
         table_.for_each([this] { table_.mark_deleted(); });
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Content from before shows that the export truncates an existing file even when it writes no
    // lines.
    write_file("stx", "old content that must go\r\n\x1A");
    table_.create("dlx_data", kFenwopt);
    c.setup();
    table_.export_delimited("stx", {"INPUT"}, c.condition);
    EXPECT_TRUE(file_exists("stx"));  // the name as given: no extension added
    // No lines means no 0x1A either, so the file is empty.
    EXPECT_EQ(read_file("stx"), "");
  }
}

TEST_F(WorkTableTest, ExportOfAMillionRecords) {
  Bytes input;
  for (int i = 0; i < 1000000; ++i) input += "x\r\n";
  write_file("in.dlx", input);
  table_.create("dlx_data", kFenwopt);
  table_.import_fixed("in.dlx");
  // for_each visits all million records, storing "7" in each.
  table_.for_each([this] { table_.store("CHRNO", "7"); });
  table_.export_delimited("out.cod", {"INPUT", "CHRNO"});
  Bytes expected;
  for (int i = 0; i < 1000000; ++i) expected += "x 7\r\n";
  EXPECT_EQ(read_file("out.cod"), expected + "\x1A");
}

// --- record actions, navigation, pack --------------------------------------

TEST_F(WorkTableTest, NavigationReachesTheEndPosition) {
  table_.create("afm_data", kPelvaro);
  add({{"1"}, {"2"}, {"3"}});
  table_.go_top();
  EXPECT_EQ(table_.recno(), 1);
  for (int i = 0; i < 3; ++i) table_.skip(1);
  EXPECT_TRUE(table_.eof());
  // The end position is records + 1 and has a blank field of its own.
  EXPECT_EQ(table_.recno(), 4);
  EXPECT_EQ(table_.field("LINE"), Bytes(256, ' '));
  bool ran = false;
  // on_current does not run the action at the end position.
  table_.on_current([&] { ran = true; });
  EXPECT_FALSE(ran);
  // The store is dropped, as the blank LINE read back after skip(-1) below shows.
  table_.store("LINE", "nowhere");  // no record to store into
  table_.skip(1);
  // Skipping forward from the end position stays there.
  EXPECT_EQ(table_.recno(), 4);
  table_.skip(-1);
  // Skipping back from the end position reaches the last record.
  EXPECT_EQ(table_.recno(), 3);
  EXPECT_EQ(table_.field("LINE"), pad("3", 256));
  table_.go_bottom();
  EXPECT_EQ(table_.recno(), 3);
  table_.skip(-1);
  EXPECT_EQ(table_.recno(), 2);
  EXPECT_EQ(rows(), (std::vector<Bytes>{pad("1", 340), pad("2", 340), pad("3", 340)}));
}

TEST_F(WorkTableTest, NavigationOfAnEmptyTable) {
  table_.create("afm_data", kPelvaro);
  table_.go_top();
  EXPECT_TRUE(table_.eof());
  EXPECT_EQ(table_.recno(), 1);
  // With no records, go_bottom and skip(-1) both stay at the end position.
  table_.go_bottom();
  EXPECT_TRUE(table_.eof());
  table_.skip(-1);
  EXPECT_TRUE(table_.eof());
  int runs = 0;
  table_.for_each([&] { ++runs; });
  EXPECT_EQ(runs, 0);
}

TEST_F(WorkTableTest, OnCurrentRunsTheActionWhenTheConditionHolds) {
  table_.create("dlx_data", kFenwopt);
  add({{"a"}, {"b"}});
  table_.go_top();
  // A false condition skips the action, and neither call moves the record pointer.
  table_.on_current([this] { table_.store("CHRNO", "no"); }, [] { return false; });
  table_.on_current([this] { table_.store("CHRNO", "yes"); }, [] { return true; });
  EXPECT_EQ(table_.recno(), 1);
  // "yes" is padded to CHRNO's width of 4.
  EXPECT_EQ(table_.field("CHRNO"), "yes ");
}

TEST_F(WorkTableTest, DeletedRecordsAreStillVisitedAndChanged) {
  table_.create("dlx_data", kFenwopt);
  add({{"a"}, {"b"}, {"c"}});
  // Records whose INPUT starts with 'b' are left unmarked, so records 1 and 3 are deleted.
  table_.for_each([this] { table_.mark_deleted(); },
                  [this] { return table_.field("INPUT")[0] != 'b'; });
  std::vector<long> visited;
  table_.for_each([&] {
    visited.push_back(table_.recno());
    table_.store("CHRNO", table_.deleted() ? "del" : "live");
  });
  // for_each still visits deleted records, and store still changes them; only export and pack act
  // on the deletion flag.
  EXPECT_EQ(visited, (std::vector<long>{1, 2, 3}));
  EXPECT_TRUE(table_.eof());
  EXPECT_EQ(rows(), (std::vector<Bytes>{pad("a", 80) + "del " + pad("", 80),
                                        pad("b", 80) + "live" + pad("", 80),
                                        pad("c", 80) + "del " + pad("", 80)}));
  table_.export_delimited("out.cod", {"INPUT", "CHRNO"});
  // The export leaves out the two deleted records even though they were changed.
  EXPECT_EQ(read_file("out.cod"), "b live\r\n\x1A");
}

TEST_F(WorkTableTest, PackRemovesDeletedRecordsAndRenumbers) {
  table_.create("dlx_data", kFenwopt);
  add({{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
  // The condition reads recno, so records 2 and 4 are marked.
  table_.for_each([this] { table_.mark_deleted(); },
                  [this] { return table_.recno() == 2 || table_.recno() == 4; });
  table_.pack();
  // After pack the first record is current.
  EXPECT_EQ(table_.recno(), 1);
  EXPECT_EQ(table_.field("INPUT"), pad("1", 80));
  EXPECT_EQ(table_.record_count(), 3);
  // The three records left are renumbered 1 to 3, with no gaps.
  EXPECT_EQ(order(), (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(rows(), (std::vector<Bytes>{pad("1", 164), pad("3", 164), pad("5", 164)}));
  table_.close();
  // The written file holds only the live records, each with a blank flag.
  EXPECT_EQ(undated(read_file("dlx_data.dbf")),
            table_file(kFenwopt, {" " + pad("1", 164), " " + pad("3", 164), " " + pad("5", 164)}));
}

TEST_F(WorkTableTest, PackOfOnlyDeletedRecordsLeavesAnEmptyTable) {
  table_.create("dlx_data", kFenwopt);
  add({{"1"}, {"2"}});
  table_.for_each([this] { table_.mark_deleted(); });
  table_.pack();
  EXPECT_TRUE(table_.eof());
  // With nothing left, the table stands at the end position, record 1.
  EXPECT_EQ(table_.recno(), 1);
  table_.close();
  EXPECT_EQ(undated(read_file("dlx_data.dbf")), table_file(kFenwopt, {}));
}

TEST_F(WorkTableTest, FieldStoreCutsAndPads) {
  table_.create("afm_data", kMolvent);
  table_.append_blank();
  // NAME is 60 wide in kMolvent, so 70 bytes are cut to 60.
  table_.store("NAME", numbered(70));
  EXPECT_EQ(table_.field("NAME"), numbered(60));
  // The field name is matched in any case, and an empty value blanks the field.
  table_.store("name", "");
  EXPECT_EQ(table_.field("NAME"), Bytes(60, ' '));
  Bytes every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  table_.store("LINE", every_byte);
  table_.store("WIDTH", Bytes("\0\xFF", 2));
  table_.close();
  table_.open("afm_data");
  // All 256 byte values survive close and open in the 256-wide LINE field.
  EXPECT_EQ(table_.field("LINE"), every_byte);
  // WIDTH is 3 wide, so the two stored bytes are padded with one blank.
  EXPECT_EQ(table_.field("WIDTH"), Bytes("\0\xFF ", 3));
}

// --- width index and locate (Molvent) --------------------------------------

TEST_F(WorkTableTest, WidthIndexOrdersByKeyThenRecordNumber) {
  struct Case {
    std::vector<Bytes> widths;
    std::vector<long> order;
  };
  // Keys 90, 50, 50, 120 sort the tied 50s by record number, giving 2, 3, 1, 4. Keys 0, −10, 0
  // ("***"), −1 give 2, 4, 1, 3. Blank, 5, blank give keys 0, 5, 0 and so 1, 3, 2.
  const Case cases[] = {
      {{" 90", " 50", " 50", "120"}, {2, 3, 1, 4}},
      {{"  0", "-10", "***", " -1"}, {2, 4, 1, 3}},
      {{"   ", "  5", "   "}, {1, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widths[0]);
    // Creating the table again starts each case over, and the index file is rebuilt under the same
    // name.
    table_.create("afm_data", kMolvent);
    for (const Bytes& w : c.widths) add({{"line", w}});
    build_width_index();
    // Building the index moves to the top of the new order.
    EXPECT_EQ(table_.recno(), c.order[0]);  // at the top of the new order
    EXPECT_EQ(order(), c.order);
    EXPECT_TRUE(file_exists("width_or.ntx"));
  }
  EXPECT_TRUE(t_.alert.shown.empty());
}

TEST_F(WorkTableTest, WidthIndexGovernsNavigationAndExport) {
  table_.create("afm_data", kMolvent);
  add({{"a", " 90"}, {"b", " 50"}, {"c", "120"}, {"d", " 70"}});
  // Keys 90, 50, 120, 70 give the order 2, 4, 1, 3.
  build_width_index();
  table_.go_bottom();
  EXPECT_EQ(table_.recno(), 3);
  table_.skip(-1);
  // skip steps through the index order, so one step back from record 3 reaches record 1.
  EXPECT_EQ(table_.recno(), 1);
  table_.skip(1);
  table_.skip(1);
  EXPECT_TRUE(table_.eof());
  // Two steps from record 1 pass record 3 and reach the end position, which is still records + 1.
  EXPECT_EQ(table_.recno(), 5);
  table_.skip(-1);
  EXPECT_EQ(table_.recno(), 3);
  table_.export_delimited("out.tbl", {"LINE", "WIDTH"});
  // Lines come out in key order, and WIDTH's leading blank gives two blanks in "b  50".
  EXPECT_EQ(read_file("out.tbl"), "b  50\r\nd  70\r\na  90\r\nc 120\r\n\x1A");
}

TEST_F(WorkTableTest, PackRebuildsTheWidthIndex) {
  table_.create("afm_data", kMolvent);
  add({{"a", " 90"}, {"b", " 50"}, {"c", " 50"}, {"d", "120"}, {"e", " 10"}});
  build_width_index();
  table_.for_each([this] { table_.mark_deleted(); },
                  [this] { return table_.field("LINE")[0] == 'c'; });
  // Pack removes "c" and renumbers a, b, d, e as 1–4. The rebuilt index over keys 90, 50, 120, 10
  // then gives the order 4, 2, 1, 3.
  table_.pack();
  EXPECT_EQ(table_.record_count(), 4);
  // Pack leaves the top of the rebuilt order current, which is "e" with key 10.
  EXPECT_EQ(table_.field("LINE")[0], 'e');  // top of the width order
  EXPECT_EQ(order(), (std::vector<long>{4, 2, 1, 3}));
  Bytes lines;
  for (table_.go_top(); !table_.eof(); table_.skip(1)) lines += table_.field("LINE")[0];
  EXPECT_EQ(lines, "ebad");
}

TEST_F(WorkTableTest, LocateFindsTheFirstInTheCurrentOrder) {
  table_.create("afm_data", kMolvent);
  add({{"x", " 90", "A"}, {"y", " 50", "B"}, {"z", " 40", "A"}});
  auto named = [this](const char* n) {
    return [this, n] { return table_.field("NAME")[0] == *n; };
  };
  table_.locate(named("A"));
  // Without an index, the search runs in record order and finds "x", record 1.
  EXPECT_EQ(table_.recno(), 1);
  build_width_index();
  table_.locate(named("A"));
  // In width order (z 40, y 50, x 90) the first "A" is "z", record 3.
  EXPECT_EQ(table_.recno(), 3);
  table_.locate(named("B"));
  EXPECT_EQ(table_.recno(), 2);
  table_.locate(named("Q"));
  EXPECT_TRUE(table_.eof());
  // When no record matches, locate leaves the table at the end position, records + 1, with blank
  // fields.
  EXPECT_EQ(table_.recno(), 4);
  EXPECT_EQ(table_.field("WIDTH"), "   ");
}

TEST_F(WorkTableTest, RecordsAppendedUnderTheWidthIndexTakeTheirPlace) {
  table_.create("afm_data", kMolvent);
  add({{"a", " 90"}, {"b", " 50"}});
  build_width_index();
  // The new record is current, and its blank WIDTH gives key 0.
  table_.append_blank();  // key 0: first in the order
  EXPECT_EQ(table_.recno(), 3);
  write_file("in.afm", "c\r\n");
  // The imported line fills only LINE, so its key is 0 too. Its tie with record 3 is broken by
  // record number, which places it second.
  table_.import_fixed("in.afm");
  EXPECT_EQ(order(), (std::vector<long>{3, 4, 2, 1}));
  table_.go_bottom();
  // The last record in the order is "a", the one with key 90.
  EXPECT_EQ(table_.recno(), 1);
}

// --- failures --------------------------------------------------------------

const std::vector<Choice> kAll = {Choice::Quit, Choice::Retry, Choice::Default};
const std::vector<Choice> kQuitOnly = {Choice::Quit};

TEST_F(WorkTableTest, CreateErrorRetryThenSuccess) {
  // Fails the first scratch-file creation; the test expects EACCES to show as DOS Error 5.
  disk_.fail(DiskOp::CreateScratch, 1, EACCES);
  t_.alert.answers = {Choice::Retry};
  table_.create("afm_data", kPelvaro);
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error TABLE/1004  Create error: afm_data.dbf", "(DOS Error 5)"}));
  // A create error offers all three choices, in the order Quit, Retry, Default.
  EXPECT_EQ(t_.alert.shown[0].choices, kAll);
  EXPECT_TRUE(table_.is_open());
  table_.close();
  EXPECT_EQ(undated(read_file("afm_data.dbf")), table_file(kPelvaro, {}));
}

TEST_F(WorkTableTest, CreateErrorDefaultThenWorkareaNotInUse) {
  disk_.fail(DiskOp::CreateScratch, 1, ENOSPC);
  t_.alert.answers = {Choice::Default, Choice::Default};
  table_.create("afm_data", kPelvaro);
  // Default leaves no table open and writes no file. eof and recno then report the no-table
  // values, and close does nothing.
  EXPECT_FALSE(table_.is_open());
  EXPECT_FALSE(file_exists("afm_data.dbf"));
  EXPECT_TRUE(t_.error_output.text.empty());
  EXPECT_TRUE(table_.eof());
  EXPECT_EQ(table_.recno(), 0);
  table_.close();  // nothing to close, nothing asked

  try {
    // With no table open, the next operation is refused with Quit as its only choice and ends the
    // run with status 1.
    table_.go_top();
    FAIL() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  ASSERT_EQ(t_.alert.shown.size(), 2u);
  // ENOSPC shows as DOS Error 112.
  EXPECT_EQ(t_.alert.shown[0].lines[1], "(DOS Error 112)");
  EXPECT_EQ(t_.alert.shown[1].lines,
            std::vector<Bytes>{"Error WORKAREA/2001  Workarea not in use: GO_TOP"});
  EXPECT_EQ(t_.alert.shown[1].choices, kQuitOnly);
  // The error output starts with the message on a line of its own, followed by the "Called from"
  // lines.
  EXPECT_EQ(t_.error_output.text.rfind("\r\nError WORKAREA/2001  Workarea not in use: GO_TOP\r\n"
                                       "Called from ",
                                       0),
            0u)
      << visible(t_.error_output.text);
}

TEST_F(WorkTableTest, EveryOperationNeedsAnOpenTable) {
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"go top", [this] { table_.go_top(); }},
      {"go bottom", [this] { table_.go_bottom(); }},
      {"skip", [this] { table_.skip(1); }},
      {"skip back", [this] { table_.skip(-1); }},
      {"append", [this] { table_.append_blank(); }},
      {"mark deleted", [this] { table_.mark_deleted(); }},
      {"pack", [this] { table_.pack(); }},
      {"for each", [this] { table_.for_each([] {}); }},
      {"on current", [this] { table_.on_current([] {}); }},
      {"fixed import", [this] { table_.import_fixed("in.afm"); }},
      {"delimited import", [this] { table_.import_delimited("in.afm"); }},
      {"export", [this] { table_.export_delimited("out.stx", {"LINE"}); }},
      {"index", [this] { build_width_index(); }},
      {"locate", [this] { table_.locate([] { return true; }); }},
  };
  write_file("in.afm", "a\r\n");
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    t_.alert.shown.clear();
    t_.alert.answers = {Choice::Default};  // not offered: taken as Quit
    EXPECT_THROW(operation(), RunEnded);
    ASSERT_EQ(t_.alert.shown.size(), 1u);
    EXPECT_EQ(t_.alert.shown[0].lines[0].rfind("Error WORKAREA/2001  Workarea not in use: ", 0),
              0u);
    EXPECT_EQ(t_.alert.shown[0].choices, kQuitOnly);
  }
  // A refused export or index creates no file.
  EXPECT_FALSE(file_exists("out.stx"));
  EXPECT_FALSE(file_exists("width_or.ntx"));
}

TEST_F(WorkTableTest, ShortWriteOnCloseIsAWriteErrorWithQuitAlone) {
  table_.create("afm_data", kPelvaro);
  add({{"a"}, {"b"}});
  // Fails the second write from this point on, which comes during close.
  disk_.fail(DiskOp::Write, disk_.calls(DiskOp::Write) + 2, ENOSPC);
  t_.alert.answers = {Choice::Retry};  // not offered
  try {
    table_.close();
    FAIL() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error TABLE/1011  Write error: afm_data.dbf", "(DOS Error 112)"}));
  // A write error offers only Quit, so the queued Retry is never used.
  EXPECT_EQ(t_.alert.shown[0].choices, kQuitOnly);
  EXPECT_EQ(
      t_.error_output.text.rfind(
          "\r\nError TABLE/1011  Write error: afm_data.dbf (DOS Error 112)\r\nCalled from ", 0),
      0u)
      << visible(t_.error_output.text);
}

// Whichever write fails, the run is told and ends with Quit; with no failure
// left the sequence completes.
TEST_F(WorkTableTest, EveryWriteFailureIsReported) {
  write_file("in.dlx", "a 1\r\nb 2\r\n");
  // Each pass makes the nth disk write fail in a fresh runtime. The first n that fails no write
  // lets the whole sequence finish, and the ASSERT caps the loop at 50 passes.
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 50);
    test::FaultyDisk disk;
    test::TestRuntime t(disk);
    WorkTable table(t.rt);
    disk.fail(DiskOp::Write, n, ENOSPC);
    bool ended = false;
    try {
      create_work_table(t.rt, table, "dlx_data", kFenwopt);
      // Needed because create_work_table leaves no table open.
      table.open("dlx_data");
      table.import_fixed("in.dlx");
      // Opening again closes first, which writes out the imported records and gives the failure
      // one more write to land on.
      table.open("dlx_data");
      table.export_delimited("out.cod", {"INPUT"});
      table.close();
    } catch (const RunEnded& e) {
      EXPECT_EQ(e.status, 1);
      ended = true;
    }
    if (!ended) {
      EXPECT_TRUE(t.alert.shown.empty());
      EXPECT_EQ(read_file("out.cod"), "a 1\r\nb 2\r\n\x1A");
      break;
    }
    // Every failing write shows exactly one alert, and it ends the run.
    ASSERT_EQ(t.alert.shown.size(), 1u);
    EXPECT_NE(t.alert.shown[0].lines[0].find("/1011  Write error: "), Bytes::npos);
    EXPECT_EQ(t.alert.shown[0].lines[1], "(DOS Error 112)");
  }
}

TEST_F(WorkTableTest, ImportOpenErrorWithDefaultAppendsNothing) {
  struct Case {
    const char* driver;
    void (WorkTable::*import)(const std::string&, Site);
  };
  // The alert names the driver, FIXTEXT for the fixed import and DELIMTEXT for the delimited one.
  const Case cases[] = {{"FIXTEXT", &WorkTable::import_fixed},
                        {"DELIMTEXT", &WorkTable::import_delimited}};
  write_file("in.afm", "a\r\nb\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    table_.create("afm_data", kPelvaro);
    add({{"kept"}});
    t_.alert.shown.clear();
    // Fails the next shared-read open, whatever count earlier cases left behind.
    disk_.fail(DiskOp::OpenSharedRead, disk_.calls(DiskOp::OpenSharedRead) + 1, EACCES);
    t_.alert.answers = {Choice::Default};
    (table_.*c.import)("in.afm", Site::current());
    ASSERT_EQ(t_.alert.shown.size(), 1u);
    EXPECT_EQ(t_.alert.shown[0].lines,
              (std::vector<Bytes>{"Error " + Bytes(c.driver) + "/1001  Open error: in.afm",
                                  "(DOS Error 5)"}));
    EXPECT_EQ(t_.alert.shown[0].choices, kAll);
    // After Default nothing is appended, and the record already in the table stays.
    EXPECT_EQ(rows(), std::vector<Bytes>{pad("kept", 340)});
  }
}

TEST_F(WorkTableTest, ImportOpenErrorWithRetryReadsTheFile) {
  write_file("in.afm", "a\r\n");
  table_.create("afm_data", kPelvaro);
  disk_.fail(DiskOp::OpenSharedRead, 1, EMFILE);
  t_.alert.answers = {Choice::Retry};
  table_.import_fixed("in.afm");
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  // EMFILE shows as DOS Error 4, and the retried open then succeeds.
  EXPECT_EQ(t_.alert.shown[0].lines[1], "(DOS Error 4)");
  EXPECT_EQ(rows(), std::vector<Bytes>{pad("a", 340)});
}

TEST_F(WorkTableTest, MissingInputIsAnOpenErrorWithCode2) {
  table_.create("afm_data", kPelvaro);
  t_.alert.answers = {Choice::Default};
  // The pattern is not expanded; it is opened as a name, and since no such file exists the error
  // is DOS Error 2.
  table_.import_fixed("*.afm");
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FIXTEXT/1001  Open error: *.afm", "(DOS Error 2)"}));
  EXPECT_EQ(table_.record_count(), 0);
}

// An input that another program holds without sharing it shows the alert
// with code 32; after Default nothing is imported.
TEST_F(WorkTableTest, InputHeldByAnotherProgramShowsTheAlert) {
  write_file("in.afm", "a\r\nb\r\n");
  HeldFile held("in.afm");
  table_.create("afm_data", kPelvaro);
  t_.alert.answers = {Choice::Default};
  table_.import_fixed("in.afm");
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FIXTEXT/1001  Open error: in.afm", "(DOS Error 32)"}));
  EXPECT_EQ(t_.alert.shown[0].choices, kAll);
  EXPECT_EQ(table_.record_count(), 0);
}

// The run's own work table as its input: held by the run itself.
TEST_F(WorkTableTest, ImportOfTheOpenTableItselfIsRefused) {
  create_work_table(t_.rt, table_, "afm_data", kPelvaro);
  table_.open("afm_data");
  t_.alert.answers = {Choice::Default};
  // The run holds its own table file, so opening that file as input fails with DOS Error 32, as a
  // file held by another program does.
  table_.import_fixed("afm_data.dbf");
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines[1], "(DOS Error 32)");
  EXPECT_EQ(table_.record_count(), 0);
}

TEST_F(WorkTableTest, ExportCreateError) {
  table_.create("dlx_data", kFenwopt);
  add({{"a"}});
  // An export creates its file through CreateExclusive, not through the scratch-file path.
  disk_.fail(DiskOp::CreateExclusive, 1, EACCES);
  t_.alert.answers = {Choice::Default};
  table_.export_delimited("out.cod", {"INPUT"});
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error DELIMTEXT/1004  Create error: out.cod", "(DOS Error 5)"}));
  EXPECT_EQ(t_.alert.shown[0].choices, kAll);
  EXPECT_FALSE(file_exists("out.cod"));

  // Disk calls are counted across the whole test, so the second CreateExclusive call is the first
  // attempt of this second export.
  disk_.fail(DiskOp::CreateExclusive, 2, EACCES);
  t_.alert.answers = {Choice::Retry};
  table_.export_delimited("out.cod", {"INPUT"});
  EXPECT_EQ(t_.alert.shown.size(), 2u);
  EXPECT_EQ(read_file("out.cod"), "a\r\n\x1A");
}

TEST_F(WorkTableTest, ExportCreateErrorQuitEndsTheRun) {
  table_.create("dlx_data", kFenwopt);
  // EROFS also shows as DOS Error 5, the code EACCES gets.
  disk_.fail(DiskOp::CreateExclusive, 1, EROFS);
  EXPECT_THROW(table_.export_delimited("out.cod", {"INPUT"}), RunEnded);
  EXPECT_EQ(t_.error_output.text.rfind(
                "\r\nError DELIMTEXT/1004  Create error: out.cod (DOS Error 5)\r\nCalled from ", 0),
            0u)
      << visible(t_.error_output.text);
}

TEST_F(WorkTableTest, IndexCreateErrorWithDefaultKeepsRecordOrder) {
  table_.create("afm_data", kMolvent);
  add({{"a", " 90"}, {"b", " 50"}, {"c", " 10"}});
  disk_.fail(DiskOp::CreateScratch, disk_.calls(DiskOp::CreateScratch) + 1, EACCES);
  t_.alert.answers = {Choice::Default};
  build_width_index();
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error TABLE/1006  Create error: width_or.ntx", "(DOS Error 5)"}));
  EXPECT_EQ(t_.alert.shown[0].choices, kAll);
  // With no index built, the current record stays where it was and record order stays current.
  EXPECT_EQ(table_.recno(), 1);
  EXPECT_EQ(order(), (std::vector<long>{1, 2, 3}));
  table_.pack();
  // Pack rebuilds no index that was never made.
  EXPECT_EQ(order(), (std::vector<long>{1, 2, 3}));
}

TEST_F(WorkTableTest, IndexCreateErrorWithRetryBuildsTheIndex) {
  table_.create("afm_data", kMolvent);
  add({{"a", " 90"}, {"b", " 50"}});
  disk_.fail(DiskOp::CreateScratch, disk_.calls(DiskOp::CreateScratch) + 1, EMFILE);
  t_.alert.answers = {Choice::Retry};
  build_width_index();
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error TABLE/1006  Create error: width_or.ntx", "(DOS Error 4)"}));
  // The retried creation builds the index, and keys 50 and 90 give the order 2, 1.
  EXPECT_EQ(order(), (std::vector<long>{2, 1}));
}

// Whether another program could take the file for itself right now.
bool free_to_take(const std::string& name) {
  // flock locks belong to each open file, so the run's own hold blocks this one even though both
  // are in the same process.
  const int fd = ::open(name.c_str(), O_RDONLY);
  // True only when the file opens and an exclusive lock can be taken at once. That lock is
  // released by the close below.
  const bool taken = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) ::close(fd);
  return taken;
}

// From creation to deletion, across the closing and opening of the table.
TEST_F(WorkTableTest, TableAndIndexFilesAreHeldUntilDeleted) {
  table_.create("afm_data", kMolvent);
  EXPECT_FALSE(free_to_take("afm_data.dbf"));
  add({{"a", " 90"}});
  build_width_index();
  EXPECT_FALSE(free_to_take("width_or.ntx"));
  table_.close();
  // Both files stay held after close; the index file stays held without any table open.
  EXPECT_FALSE(free_to_take("afm_data.dbf"));
  EXPECT_FALSE(free_to_take("width_or.ntx"));
  table_.open("afm_data");
  EXPECT_FALSE(free_to_take("afm_data.dbf"));
  table_.close();
  table_.delete_file("afm_data.dbf");
  table_.delete_file("width_or.ntx");
  // delete_file lets go of each held file and removes it, leaving the directory empty.
  EXPECT_EQ(test::list_dir("."), std::vector<std::string>{});
}

// A table closed and opened again is the one the run wrote, even when the
// file was changed behind the lock's back meanwhile.
TEST_F(WorkTableTest, ReopenedTableIsTheOneTheRunWrote) {
  table_.create("afm_data", kPelvaro);
  add({{"ours"}});
  table_.close();
  const Bytes written = read_file("afm_data.dbf");
  // The file is overwritten while the run holds it, and the reopen below reads the run's own copy
  // from memory rather than these bytes.
  write_file("afm_data.dbf", "not ours");
  table_.open("afm_data");
  EXPECT_EQ(right_trim(table_.field("LINE")), "ours");
  table_.close();
  // A table reopened and closed unchanged writes nothing, so the outside bytes stay.
  EXPECT_EQ(read_file("afm_data.dbf"), "not ours");  // nothing changed, nothing written
  table_.open("afm_data");
  table_.store("LINE", "again");
  table_.close();
  // A change writes the whole table from memory. LINE starts at byte 163, after the 162-byte
  // header and the flag byte, so "again" replaces the five bytes "ours ".
  EXPECT_EQ(undated(read_file("afm_data.dbf")), undated(written).replace(163, 5, "again"));
}

// A file that the run does not hold is no file of this run's to delete.
TEST_F(WorkTableTest, DeletionLeavesFilesTheRunDoesNotHold) {
  write_file("afm_data.dbf", "another run's table");
  table_.delete_file("afm_data.dbf");
  // delete_file touches only files the run holds.
  EXPECT_EQ(read_file("afm_data.dbf"), "another run's table");
}

TEST_F(WorkTableTest, TableHeldByAnotherProgramIsNotTouched) {
  write_file("afm_data.dbf", "someone else's table");
  HeldFile held("afm_data.dbf");
  t_.alert.answers = {Choice::Default};
  table_.create("afm_data", kPelvaro);
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error TABLE/1004  Create error: afm_data.dbf", "(DOS Error 32)"}));
  EXPECT_FALSE(table_.is_open());
  // The held file fails with DOS Error 32 and its content is left as it was.
  EXPECT_EQ(read_file("afm_data.dbf"), "someone else's table");
}

TEST_F(WorkTableTest, OpenOfATableHeldElsewhereShowsTheAlert) {
  // A second run holds the file from its create onward, through its close, until delete_file or
  // its end.
  test::TestRuntime other_run;
  WorkTable other(other_run.rt);
  other.create("afm_data", kPelvaro);
  other.close();
  t_.alert.answers = {Choice::Default};
  table_.open("afm_data");
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error TABLE/1001  Open error: afm_data.dbf", "(DOS Error 32)"}));
  EXPECT_FALSE(table_.is_open());
  // The failed open leaves no table, so the import is refused and the alert names IMPORT_FIXED.
  EXPECT_THROW(table_.import_fixed("in.afm"), RunEnded);
  ASSERT_EQ(t_.alert.shown.size(), 2u);
  EXPECT_EQ(t_.alert.shown[1].lines,
            std::vector<Bytes>{"Error WORKAREA/2001  Workarea not in use: IMPORT_FIXED"});
}

TEST_F(WorkTableTest, OpenOfSomethingThatIsNoTable) {
  write_file("afm_data.dbf", "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;\r\n");
  t_.alert.answers = {Choice::Default};
  table_.open("afm_data");
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            std::vector<Bytes>{"Error TABLE/1001  Open error: afm_data.dbf"});
  EXPECT_FALSE(table_.is_open());

  t_.alert.answers = {Choice::Default};
  table_.open("enx_data");
  ASSERT_EQ(t_.alert.shown.size(), 2u);
  EXPECT_EQ(t_.alert.shown[1].lines,
            (std::vector<Bytes>{"Error TABLE/1001  Open error: enx_data.dbf", "(DOS Error 2)"}));
}

TEST_F(WorkTableTest, InterruptEndsTheRunAtTheNextTableOperation) {
  table_.create("afm_data", kPelvaro);
  add({{"a"}, {"b"}});
  // With cancel requested, the next table operation ends the run with status 130 and shows no
  // alert.
  set_cancel_requested(true);
  try {
    table_.skip(1);
    FAIL() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 130);
    // close_quietly writes what the table holds without asking anything, so the two records still
    // reach the file.
    table_.close_quietly();  // as the frame does when a run ends early
  }
  EXPECT_EQ(t_.error_output.text.rfind("\r\nCancelled at: ", 0), 0u);
  EXPECT_TRUE(t_.alert.shown.empty());
  // The records are written out as the run ends.
  EXPECT_EQ(undated(read_file("afm_data.dbf")),
            table_file(kPelvaro, {" " + pad("a", 340), " " + pad("b", 340)}));
}

}  // namespace
}  // namespace xy
