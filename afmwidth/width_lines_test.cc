/*
 * Tests the record-to-line map of ClosedLines, including how it renumbers after a pack. Also tests
 * that restore_whole_lines replaces only lines that match by position, and that lone CR or LF
 * bytes do not end a line.
 */
#include "afmwidth/width_lines.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace xy::afmwidth {
namespace {

TEST(ClosedLines, PackRenumbersTheClosingRecordsInOrder) {
  ClosedLines closed;
  closed.close(7, {"$c$=90", "$c$=90"});
  closed.close(2, {"$a$=45", "$a$=45"});
  closed.close(4, {"$b$=50", "$b$=50"});
  EXPECT_TRUE(closed.closes(4));
  EXPECT_FALSE(closed.closes(3));
  EXPECT_EQ(closed.line_of(3), nullptr);

  closed.renumber_after_pack();
  ASSERT_NE(closed.line_of(1), nullptr);
  EXPECT_EQ(closed.line_of(1)->whole, "$a$=45");
  EXPECT_EQ(closed.line_of(2)->whole, "$b$=50");
  EXPECT_EQ(closed.line_of(3)->whole, "$c$=90");
  EXPECT_FALSE(closed.closes(4));
  EXPECT_FALSE(closed.closes(7));
}

TEST(RestoreWholeLines, PutsBackWhatTheFieldCut) {
  // 80 copies of "$n$" make 240 bytes, plus "$", 30 "m", and "$=90", 275 in all. Its first 256
  // bytes are what LINE would hold.
  const Bytes whole = repeat("$n$", 80) + "$" + repeat("m", 30) + "$=90";  // 275 bytes
  const Bytes stored = whole.substr(0, 256);
  const std::vector<ClosedLine> lines = {{"$a$=45", "$a$=45"}, {whole, stored}, {"$z$=99", "$z$=99"}};
  EXPECT_EQ(restore_whole_lines("$a$=45\r\n" + stored + "\r\n$z$=99\r\n", lines),
            "$a$=45\r\n" + whole + "\r\n$z$=99\r\n");
}

TEST(RestoreWholeLines, LeavesLinesItDoesNotKnowAsTheyAre) {
  // whole and stored are different here, so the output shows whether a replacement happened.
  const std::vector<ClosedLine> lines = {{"$a$$b$=45", "$a$$b"}};
  struct Case {
    Bytes exported;
    Bytes expected;
  };
  const Case cases[] = {
      {"", ""},
      {"other\r\n", "other\r\n"},
      {"$a$$b\r\nmore\r\n", "$a$$b$=45\r\nmore\r\n"},
      {"$a$$b\r\ntail", "$a$$b$=45\r\ntail"},
      // A lone CR or LF does not end a line.
      {"$a$$b\nx\r\n", "$a$$b\nx\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exported);
    EXPECT_EQ(restore_whole_lines(c.exported, lines), c.expected);
  }
}

}  // namespace
}  // namespace xy::afmwidth
