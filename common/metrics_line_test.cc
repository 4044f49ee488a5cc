/*
 * Tests the metrics-line rules on LINE values blank-padded to 256 bytes, as the table holds them:
 * which lines count, where the name is cut out, and how a work table is filtered.
 */
#include "common/metrics_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_runtime.h"

namespace xy {
namespace {

// A LINE field as the table holds it: blank-padded to 256 bytes.
Bytes line_field(const Bytes& line) {
  // Cut first, then pad, so every value is exactly 256 bytes.
  Bytes field = line.substr(0, 256);
  field.resize(256, ' ');
  return field;
}

TEST(MetricsLineTest, OnlyTheExactMarkerCounts) {
  struct Case {
    const char* line;
    bool is_metrics;
  };
  const Case cases[] = {
      {"C 65 ; WX 722 ; N A ; B 15 0 706 674 ;", true},
      {"; WX 250 ; N foo ;", true},
      {"C 65 ;WX 722 ; N A ;", false},
      {"C 65 ; W0X 722 ; N A ;", false},
      {"StartCharMetrics 8", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(is_char_metrics_line(line_field(c.line)), c.is_metrics);
  }
}

TEST(MetricsLineTest, PostScriptName) {
  struct Case {
    Bytes line;
    Bytes name;
  };
  const std::vector<Case> cases = {
      {"C 65 ; WX 722 ; N A ; B 15 0 706 674 ;", "A"},
      // The padding supplies the blank after the final ";".
      {"C 126 ; WX 541 ; N asciitilde ;", "asciitilde"},
      {"C 65 ; WX 722 ; N A;", ""},
      {"C 65 ; WX 722 ; N A", ""},
      {"C 65 ; WX 722 ; N  A ; B 1 2 3 4 ;", " A"},
      // No " ; N": the name runs from the fifth character.
      {"C 65 ; WX 722 ;N A ;", ""},
      {"C 5 ; WX 250 ;", "; WX 250"},
      // The first " ; N" counts, wherever it stands.
      {"C 65 ; N first ; WX 722 ; N A ;", "first"},
      {"C 65 ; WX 722 ; N " + Bytes(55, 'n') + " ;", Bytes(55, 'n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(postscript_name(line_field(c.line)), c.name);
  }
}

TEST(MetricsLineTest, FinalSemicolonInTheLastColumnHasNoBlankAfterIt) {
  Bytes line = "C 65 ; WX 722 ; N ";
  // The 18-byte prefix plus 236 x's plus " ;" fills all 256 bytes, leaving no padding to give the
  // closing " ; ".
  line += Bytes(256 - line.size() - 2, 'x') + " ;";
  ASSERT_EQ(line.size(), 256u);
  EXPECT_EQ(postscript_name(line), "");
  // One byte shorter, the padding closes the name.
  EXPECT_EQ(postscript_name(line_field(line.substr(1))), Bytes(236, 'x'));
}

TEST(MetricsLineTest, KeepsTheMetricsLinesInInputOrder) {
  test::ScopedTempDirEnter dir;
  test::TestRuntime t;
  WorkTable table(t.rt);
  table.create("afm_data", {{"LINE", 'C', 256, 0}, {"NAME", 'C', 70, 0}});
  const char* const lines[] = {
      "StartCharMetrics 3", "C 32 ; WX 250 ; N space ;", "C 65 ;WX 722 ; N A ;",
      "C 66 ; WX 667 ; N B ;", "EndCharMetrics",
  };
  for (const char* line : lines) {
    table.append_blank();
    table.store("LINE", line);
  }

  keep_char_metrics_lines(table);

  // Only two lines hold "; WX": "C 65 ;WX" lacks the blank before WX.
  ASSERT_EQ(table.record_count(), 2);
  EXPECT_EQ(table.recno(), 1);
  EXPECT_EQ(table.field("LINE"), line_field("C 32 ; WX 250 ; N space ;"));
  table.skip(1);
  EXPECT_EQ(table.field("LINE"), line_field("C 66 ; WX 667 ; N B ;"));
  EXPECT_FALSE(table.deleted());
  // Filtering shows no alert.
  EXPECT_TRUE(t.alert.shown.empty());
}

}  // namespace
}  // namespace xy
