#include "common/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace xy {
namespace {

using namespace std::string_literals;

// A text whose bytes all differ from their neighbours, so that a result
// shows which bytes it was cut from.
Bytes numbered_text(int length) {
  Bytes text;
  for (int i = 0; i < length; ++i) text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

struct SubstringCase {
  Bytes text;
  long start;
  long count;  // kNoCount: the form without a count.
  Bytes expected;
};
constexpr long kNoCount = LONG_MIN;

TEST(TextTest, Substring) {
  const std::vector<SubstringCase> cases = {
      {"abc", 2, 10, "bc"},  // A count past the end stops at the end.
      {"abc", 1, 1, "a"},
      {"abc", 3, kNoCount, "c"},
      {"abc", 4, kNoCount, ""},
      {"abc", 4, 1, ""},
      {"abc", 2, 0, ""},
      {"abc", 2, -1, ""},
      {"abc", 0, 2, "ab"},  // Start 0 skips nothing.
      {"abc", 0, kNoCount, "abc"},
      {"abcdef", -1, kNoCount, "f"},  // Negative starts count from the end.
      {"abcdef", -2, 1, "e"},
      {"abcdef", -6, 2, "ab"},
      {"abcdef", -10, 2, "ab"},  // Reaching back before the text skips none.
      {"abc", 2, LONG_MAX, "bc"},
      {"", 1, 1, ""},
      {"", 0, kNoCount, ""},
      {"a\0b"s, 2, kNoCount, "\0b"s},  // 0x00 ends nothing.
      {"times.afm", 1, 6, "times."},  // Up to and including a marker at 6.
      {"times", 1, 0, ""},            // Marker missing: position 0.
      {"times", 1, -1, ""},           // Position 0 minus 1.
      {".afm", 1, 0, ""},             // Marker at 1, minus 1.
      {"ab", 1, 0, ""},               // Length minus 2.
      {"a", 1, -1, ""},
      {"abc", 1, 1, "a"},
  };
  for (const SubstringCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" from " + std::to_string(c.start) +
                 " for " + std::to_string(c.count));
    const Bytes result = c.count == kNoCount
                             ? substring(c.text, c.start)
                             : substring(c.text, c.start, c.count);
    EXPECT_EQ(result, c.expected);
  }
}

TEST(TextTest, SubstringOfAFullLine) {
  const Bytes line = numbered_text(256);
  EXPECT_EQ(substring(line, 3), line.substr(2));
  EXPECT_EQ(substring(line, 3).size(), 254u);
  EXPECT_EQ(substring(line, 256), line.substr(255));
  for (long start : {257L, 258L}) {
    SCOPED_TRACE(start);
    EXPECT_EQ(substring(line, start), "");
    EXPECT_EQ(substring(line, start, 1), "");
    EXPECT_EQ(substring(line, start, 300), "");
  }
}

struct PositionCase {
  Bytes searched;
  Bytes text;
  long first;
  long last;
};

TEST(TextTest, FirstAndLastPosition) {
  const std::vector<PositionCase> cases = {
      {".", "times.afm", 6, 6},
      {".", "times", 0, 0},
      {" ; ", "", 0, 0},
      {"\\", "d:\\fonts\\times.afm", 3, 9},
      {"", "abc", 0, 0},  // An empty searched text is found nowhere.
      {"", "", 0, 0},
      {"abcd", "abc", 0, 0},
      {"abc", "abc", 1, 1},
      {"aa", "aaaa", 1, 3},
      {"A", "abA", 3, 3},  // Letters compare in their case.
      {"\0"s, "x\0y\0"s, 2, 4},
      {"\xFF\x82"s, "a\xFF\x82\xAB\xFF\x82\x7F"s, 2, 5},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE("\"" + c.searched + "\" in \"" + c.text + "\"");
    EXPECT_EQ(first_position(c.searched, c.text), c.first);
    EXPECT_EQ(last_position(c.searched, c.text), c.last);
    EXPECT_EQ(contains(c.searched, c.text), c.first != 0);
  }
}

TEST(TextTest, Contains) {
  EXPECT_FALSE(contains(".afm", ".AFM"));
  EXPECT_FALSE(contains(".afm", ".af"));
  EXPECT_FALSE(contains("", ""));
  Bytes field = "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;";
  field.resize(256, ' ');
  EXPECT_TRUE(contains("; WX", field));
  EXPECT_TRUE(contains("; N A", field));
  EXPECT_FALSE(contains("; wx", field));
}

struct PrefixCase {
  Bytes left;
  Bytes right;
  bool expected;
};

TEST(TextTest, PrefixEqual) {
  Bytes starts_with_nul = "\0"s;
  starts_with_nul.resize(20, ' ');
  Bytes starts_with_backslash = "\\";
  starts_with_backslash.resize(20, ' ');
  const std::vector<PrefixCase> cases = {
      {"=-10", "=-1", true},
      {"=5", "=50", false},
      {"=50", "=", true},
      {"=***", "=***", true},
      {"", "R", false},
      {"R", "", true},
      {"", "", true},
      {"r", "R", false},
      {"AB ", "AB", true},
      {"AB", "AB ", false},
      {starts_with_nul, "\0"s, true},
      {starts_with_backslash, "\0"s, false},
      {"a\0c"s, "a\0b"s, false},  // 0x00 compares like any byte.
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE("\"" + c.left + "\" with \"" + c.right + "\"");
    EXPECT_EQ(prefix_equal(c.left, c.right), c.expected);
  }
}

struct ReplaceCase {
  Bytes text;
  Bytes searched;
  Bytes replacement;
  Bytes expected;
};

TEST(TextTest, ReplaceAll) {
  const std::vector<ReplaceCase> cases = {
      // Occurrences are taken left to right and never overlap.
      {"$\\\\\\", "\\\\", "\\ \\", "$\\ \\\\"},
      {"\\\\\\\\", "\\\\", "\\ \\", "\\ \\\\ \\"},
      {"aaa", "aa", "b", "ba"},
      // The replacement is never scanned again.
      {"\xFF\xFF"s, "\xFF"s, "\xFF" "FF"s, "\xFF" "FF" "\xFF" "FF"s},
      {"aXa", "a", "aa", "aaXaa"},
      // An empty replacement removes the occurrences.
      {"a-b--c-", "-", "", "abc"},
      // Nothing to find: the text comes back unchanged.
      {"", "fifteen  bytes!", "x", ""},
      {"abc", "abcd", "x", "abc"},
      {"abc", "", "x", "abc"},
      {"", "", "x", ""},
      {"abc", "x", "y", "abc"},
      {"abc", "abc", "", ""},
      {"a\0b\0"s, "\0"s, "\xFF" "00"s, "a\xFF" "00b\xFF" "00"s},
      {"\x1A\x1A"s, "\x1A"s, "\xFF" "1A"s, "\xFF" "1A\xFF" "1A"s},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE("\"" + c.searched + "\" by \"" + c.replacement + "\" in \"" +
                 c.text + "\"");
    EXPECT_EQ(replace_all(c.text, c.searched, c.replacement), c.expected);
  }
}

TEST(TextTest, ReplaceAllInTurnWorksOnTheResultBefore) {
  const Bytes once = replace_all("\\$backslash$\\ \\\\", "\\", "|");
  EXPECT_EQ(once, "|$backslash$| ||");
  EXPECT_EQ(replace_all(once, "| ||", "|\\|"), "|$backslash$|\\|");
}

struct InsertCase {
  Bytes text;
  long position;
  long delete_count;
  Bytes insertion;
  Bytes expected;
};

// Long fields: the blanks at the end are skipped in blocks, so every
// count of text and blanks around the block size is tried.
TEST(TextTest, RightTrimOfLongTexts) {
  for (size_t kept = 0; kept <= 40; ++kept) {
    for (size_t blanks = 0; blanks <= 40; ++blanks) {
      // A blank inside the kept text must stay.
      Bytes kept_text = repeat("a", static_cast<long>(kept));
      if (kept > 2) kept_text[kept / 2] = ' ';
      const Bytes text = kept_text + Bytes(blanks, ' ');
      SCOPED_TRACE(std::to_string(kept) + " + " + std::to_string(blanks));
      EXPECT_EQ(right_trimmed_length(text), kept);
      EXPECT_EQ(right_trim(text), kept_text);
    }
  }
}

TEST(TextTest, ConcatJoinsEveryPartAsItIs) {
  EXPECT_EQ(concat({}), "");
  EXPECT_EQ(concat({"ab", "", "c"}), "abc");
  const Bytes with_nul("x\0y", 3);
  EXPECT_EQ(concat({with_nul, "\r\n", with_nul}), Bytes("x\0y\r\nx\0y", 8));
}

TEST(TextTest, Insert) {
  const std::vector<InsertCase> cases = {
      {"12", 1, 0, "0", "012"},
      {"abc", 0, 0, "X", "Xabc"},   // Position 0 keeps nothing in front.
      {"abc", 0, 1, "X", "Xbc"},
      {"abc", 3, 1, "X", "abX"},
      {"abc", 4, 0, "X", "abcX"},   // Past the end: appended.
      {"abc", 10, 2, "X", "abcX"},
      {"abc", -1, 0, "X", "abcX"},  // Negative: appended too.
      {"abc", -1, 5, "X", "abcX"},
      {"abcdef", 3, -1, "X", "abX"},  // Negative count: all after the front.
      {"abcdef", 5, 10, "X", "abcdX"},
      {"abcdef", 2, 2, "", "adef"},
      {"abcdef", 2, 0, "", "abcdef"},
      {"", 1, 0, "X", "X"},
      {"", 0, -1, "", ""},
      {"a\0c"s, 2, 1, "\0\0"s, "a\0\0c"s},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE("\"" + c.insertion + "\" into \"" + c.text + "\" at " +
                 std::to_string(c.position) + " deleting " +
                 std::to_string(c.delete_count));
    EXPECT_EQ(insert(c.text, c.position, c.delete_count, c.insertion),
              c.expected);
  }
}

TEST(TextTest, InsertIntoALongText) {
  const Bytes text = numbered_text(80);
  const Bytes result = insert(text, 48, 4, "12345");
  EXPECT_EQ(result.size(), 81u);
  EXPECT_EQ(result, text.substr(0, 47) + "12345" + text.substr(51));
}

struct LeftPadCase {
  Bytes text;
  long width;
  Bytes expected;
};

TEST(TextTest, LeftPad) {
  const std::vector<LeftPadCase> cases = {
      {" 65", 4, "  65"},
      {" 100", 4, " 100"},
      {"    65", 4, "    "},  // Too wide: the right end goes.
      {"abc", 3, "abc"},
      {"", 3, "   "},
      {"x", 0, ""},
      {"x", -3, ""},
      {"\0"s, 2, " \0"s},
  };
  for (const LeftPadCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" to " + std::to_string(c.width));
    EXPECT_EQ(left_pad(c.text, c.width), c.expected);
  }
}

struct TrimCase {
  Bytes text;
  Bytes right;
  Bytes left;
  Bytes full;
  bool blank;
};

TEST(TextTest, TrimsAndBlankTest) {
  const std::vector<TrimCase> cases = {
      // text          right trim     left trim      full trim   blank
      {"", "", "", "", true},
      {" ", "", "", "", true},
      {"   ", "", "", "", true},
      {"\0"s, "\0"s, "\0"s, "\0"s, false},
      {"A         ", "A", "A         ", "A", false},
      {"x\t", "x\t", "x\t", "x\t", false},
      {"  50", "  50", "50", "50", false},
      {"\t\r5", "\t\r5", "5", "5", false},
      {" -1", " -1", "-1", "-1", false},
      {" a\t", " a\t", "a\t", "a\t", false},  // A tab at the end stays.
      {"\t a  ", "\t a", "a  ", "a", false},
      {"\n\t", "\n\t", "", "", true},
      {"\r\n \t", "\r\n \t", "", "", true},
      {"a \n ", "a \n", "a \n ", "a \n", false},
      {"\x0B" "5 "s, "\x0B" "5"s, "\x0B" "5 "s, "\x0B" "5"s, false},
      {"\f", "\f", "\f", "\f", false},
      {" \0 "s, " \0"s, "\0 "s, "\0"s, false},
      {"  a b  ", "  a b", "a b  ", "a b", false},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(right_trim(c.text), c.right);
    EXPECT_EQ(left_trim(c.text), c.left);
    EXPECT_EQ(full_trim(c.text), c.full);
    EXPECT_EQ(is_blank(c.text), c.blank);
  }
}

TEST(TextTest, BlankTestOnFieldValues) {
  EXPECT_TRUE(is_blank(Bytes(20, ' ')));
  EXPECT_TRUE(is_blank("\t" + Bytes(19, ' ')));
  EXPECT_FALSE(is_blank("\0"s + Bytes(19, ' ')));
}

TEST(TextTest, OnlyAsciiLettersChangeCase) {
  EXPECT_EQ(lower_case("TIMES.AFM"), "times.afm");
  EXPECT_EQ(upper_case("times"), "TIMES");
  // The neighbours of both letter ranges stay.
  EXPECT_EQ(upper_case("@AZ[`az{"), "@AZ[`AZ{");
  EXPECT_EQ(lower_case("@AZ[`az{"), "@az[`az{");
  // Bytes from 0x80 up have no case, even where a code page has letters.
  const Bytes high = "\x8E\x84\xC1\xE1\xFF"s;
  EXPECT_EQ(upper_case(high), high);
  EXPECT_EQ(lower_case(high), high);
  EXPECT_EQ(upper_case("a\0b"s), "A\0B"s);
}

TEST(TextTest, Repeat) {
  EXPECT_EQ(repeat(" ", 50), Bytes(50, ' '));
  EXPECT_EQ(repeat("ab", 3), "ababab");
  EXPECT_EQ(repeat("ab", 1), "ab");
  EXPECT_EQ(repeat("ab", 0), "");
  EXPECT_EQ(repeat("ab", -1), "");
  EXPECT_EQ(repeat("", 5), "");
  EXPECT_EQ(repeat("\0"s, 2), "\0\0"s);
}

struct FilebaseCase {
  Bytes name;
  Bytes expected;
};

TEST(TextTest, Filebase) {
  const std::vector<FilebaseCase> cases = {
      {"d:\\fonts\\times.afm", "times.afm"},
      {"..\\times.afm", "times.afm"},
      {"d:times.afm", "times.afm"},
      {"a:b:c.afm", "b:c.afm"},  // The first colon counts.
      {"times.afm", "times.afm"},
      {"fonts/times.afm", "times.afm"},
      {"d:/fonts/times.afm", "times.afm"},
      {"/home/u/my.fonts/times.afm", "times.afm"},
      {"a\\b/c.afm", "c.afm"},  // Whichever separator stands later wins.
      {"a/b\\c.afm", "c.afm"},
      {"d:\\a:b.afm", "a:b.afm"},  // No colon is looked for after a separator.
      {"x:y/z.afm", "z.afm"},
      {"d:\\fonts\\", ""},
      {"fonts/", ""},
      {"d:", ""},
      {"", ""},
  };
  for (const FilebaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base_name(c.name), c.expected);
  }
}

}  // namespace
}  // namespace xy
