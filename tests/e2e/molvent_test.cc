// Molvent end to end: AFM files in, width-table modules (.tbl) out, compared
// byte for byte. Every expected table is written out by hand: "WD:" and the
// input's base name in upper case, "SW=" and the width of the line that lists
// the space, the width lines in ascending width, "ET", ";", each with CR LF,
// and one 0x1A. A width is 0.17925 x the AFM width, rounded half away from
// zero ("***" when it needs more than three characters, sorting as 0).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

const std::string kCrLf = "\r\n";
const std::string kEof = "\x1a";

// The lines of an AFM file, each with CR LF.
std::string afm(const std::vector<std::string>& lines) { return crlf_lines(lines); }

std::string tbl(const std::string& name, const std::string& space_width,
                const std::vector<std::string>& width_lines) {
  std::string text = "WD:" + name + kCrLf + "SW=" + space_width + kCrLf;
  for (const std::string& line : width_lines) text += line + kCrLf;
  return text + "ET" + kCrLf + ";" + kCrLf + kEof;
}

std::string report(const std::string& input, const std::string& output) {
  return kCrLf + "QUOBRIN - make XyWrite PostScript width tables" + kCrLf +
         "Input file                 : " + input + kCrLf +
         "XyWrite width table module : " + output;
}

// Runs molvent on `afm_text` written as times.afm and returns times.tbl;
// checks that the run ends normally, reports and leaves no scratch file.
std::string convert(const std::string& afm_text) {
  ScopedTempDir tmp;
  write_file(tmp.file("times.afm"), afm_text);
  RunResult r = run_program("molvent", {"times.afm"}, in_dir(tmp.path()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, report("times.afm", "times.tbl"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"times.afm", "times.tbl"}));
  if (!file_exists(tmp.file("times.tbl"))) return "<no times.tbl>";
  return read_file(tmp.file("times.tbl"));
}

TEST(Molvent, TimesExample) {
  ScopedTempDir tmp;
  write_file(tmp.file("times.afm"), read_fixture("molvent/times.afm"));
  RunResult r = run_program("molvent", {"times.afm"}, in_dir(tmp.path()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, report("times.afm", "times.tbl"));
  EXPECT_EQ(r.err, "");
  // The index and the work table are gone again.
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"times.afm", "times.tbl"}));
  EXPECT_EQ(visible(read_file(tmp.file("times.tbl"))), visible(read_fixture("molvent/times.tbl")));
}

// A closed line of 280 bytes, more than the table's LINE holds, is written
// whole, and its "$space$" beyond byte 256 still gives the space width.
TEST(Molvent, WidthLineLongerThanTheLineFieldIsWrittenWhole) {
  ScopedTempDir tmp;
  write_file(tmp.file("long_line.afm"), read_fixture("molvent/long_line.afm"));
  RunResult r = run_program("molvent", {"long_line.afm"}, in_dir(tmp.path()));
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string expected = read_fixture("molvent/long_line.tbl");
  ASSERT_EQ(expected.find(kCrLf + "$z$=90"), 21u + 280u) << "expected data";
  EXPECT_EQ(visible(read_file(tmp.file("long_line.tbl"))), visible(expected));
}

struct TableCase {
  const char* label;
  std::vector<std::string> afm_lines;
  std::string space_width;
  std::vector<std::string> width_lines;
};

std::vector<std::string> numbered_278(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    lines.push_back("C " + std::to_string(i) + " ; WX 278 ; N c" + n + " ;");
  }
  return lines;
}

std::string framed_numbered(int from, int to) {
  std::string names;
  for (int i = from; i <= to; ++i) names += "$c" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "$";
  return names;
}

const std::string kName47 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTU";
const std::string kName48 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv";
const std::string kName50 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";

const std::vector<TableCase>& table_cases() {
  static const std::vector<TableCase> cases = {
      // 46 names fill 230 characters, so the 47th starts a new line.
      {"FortySevenNamesOfOneWidth", numbered_278(47), "", {framed_numbered(1, 46) + "=50", "$c47$=50"}},
      {"FortySixNamesOfOneWidth", numbered_278(46), "", {framed_numbered(1, 46) + "=50"}},
      // -6 scales to -1, -84 to -15: different widths, different lines.
      {"NegativeWidths",
       {"C 1 ; WX -84 ; N a ;", "C 2 ; WX -6 ; N b ;", "C 3 ; WX 0 ; N e ;"},
       "",
       {"$a$=-15", "$b$=-1", "$e$=0"}},
      {"NegativeWidthsOfOneLine",
       {"C 1 ; WX -56 ; N a ;", "C 2 ; WX -57 ; N b ;", "C 3 ; WX -3 ; N c ;"},
       "",
       {"$a$$b$=-10", "$c$=-1"}},
      // Widths beyond three characters sort as 0 but never join a line of 0.
      {"OverflowingWidthsAmongTheZeros",
       {"C 1 ; WX 0 ; N acute ;", "C 2 ; WX 6000 ; N ornament ;", "C 3 ; WX 1 ; N dotaccent ;",
        "C 32 ; WX 5577 ; N space ;", "C 4 ; WX -556 ; N low ;", "C 5 ; WX -2 ; N tiny ;"},
       "***",
       {"$acute$=0", "$ornament$=***", "$dotaccent$=0", "$space$$low$=***", "$tiny$=0"}},
      {"LongNames",
       {"C 1 ; WX 500 ; N " + kName47 + " ;", "C 2 ; WX 500 ; N " + kName48 + " ;",
        "C 3 ; WX 500 ; N " + kName50 + " ;"},
       "",
       {"$" + kName47 + "$" + "$" + kName48 + "$" + kName50.substr(0, 48) + "=90"}},
      // The space's name runs to the end of the line: it is empty.
      {"NameWithoutClosingSeparator",
       {"C 32 ; WX 278 ; N space", "C 33 ; WX 278 ; N exclam ;"},
       "",
       {"$$$exclam$=50"}},
      // An "=" in a name does not make a finished line of an unfinished one.
      {"NameWithEqualsSign",
       {"C 1 ; WX 500 ; N a ;", "C 2 ; WX 500 ; N b=c ;", "C 3 ; WX 500 ; N d ;"},
       "",
       {"$a$$b=c$$d$=90"}},
      {"EqualsSignClosingAName",
       {"C 1 ; WX 250 ; N x= ;", "C 2 ; WX 250 ; N space ;", "C 3 ; WX 722 ; N y ;"},
       "45",
       {"$x=$$space$=45", "$y$=129"}},
      // No "; N" after "; WX" reads as width 0; a missing "; WX" is no
      // character metrics line at all.
      {"WidthWithoutName",
       {"C 1 ; WX 722", "C 2 ;WX 722 ; N skipped ;", "C 3 ; WX 722 ; N A ;"},
       "",
       {"$$=0", "$A$=129"}},
  };
  return cases;
}

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }

class MolventTable : public testing::TestWithParam<TableCase> {};

TEST_P(MolventTable, ListsTheWidthLines) {
  const TableCase& c = GetParam();
  EXPECT_EQ(visible(convert(afm(c.afm_lines))), visible(tbl("TIMES", c.space_width, c.width_lines)));
}

INSTANTIATE_TEST_SUITE_P(Afm, MolventTable, testing::ValuesIn(table_cases()),
                         [](const testing::TestParamInfo<TableCase>& info) {
                           return std::string(info.param.label);
                         });

// The scaled width of each row of the width table, as the width line shows it.
TEST(Molvent, ScaledWidths) {
  struct Row {
    const char* afm_width;
    const char* width;
  };
  const Row rows[] = {
      {"0", "0"},       {"1", "0"},       {"2", "0"},       {"-1", "0"},      {"-2", "0"},
      {"3", "1"},       {"250", "45"},    {"278", "50"},    {"444", "80"},    {"500", "90"},
      {"556", "100"},   {"667", "120"},   {"722", "129"},   {"1000", "179"},  {"2000", "359"},
      {"5576", "999"},  {"5577", "***"},  {"278.5", "50"},  {"-3", "-1"},     {"-84", "-15"},
      {"-555", "-99"},  {"-556", "***"},  {"abc", "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.afm_width);
    EXPECT_EQ(visible(convert(afm({"C 32 ; WX " + std::string(row.afm_width) + " ; N space ;"}))),
              visible(tbl("TIMES", row.width, {"$space$=" + std::string(row.width)})));
  }
}

struct NameCase {
  const char* label;
  std::string argument;
  std::string input_file;  // created relative to the run's directory
  std::string output_file;
  std::string head_name;
  std::string reported_input;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.argument; }

class MolventName : public testing::TestWithParam<NameCase> {};

// The first head line and the output's name come from the argument; the
// output always lands in the current directory.
TEST_P(MolventName, NamesTheTableAfterTheInput) {
  const NameCase& c = GetParam();
  ScopedTempDir tmp;
  std::filesystem::create_directories(std::filesystem::path(tmp.file(c.input_file)).parent_path());
  write_file(tmp.file(c.input_file), afm({"StartFontMetrics 2.0", "EndFontMetrics"}));
  RunResult r = run_program("molvent", {c.argument}, in_dir(tmp.path()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, report(c.reported_input, c.output_file));
  ASSERT_TRUE(file_exists(tmp.file(c.output_file)));
  EXPECT_EQ(visible(read_file(tmp.file(c.output_file))), visible(tbl(c.head_name, "", {})));
}

INSTANTIATE_TEST_SUITE_P(
    Args, MolventName,
    testing::Values(
        NameCase{"NoCharacterMetrics", "Times-Roman", "times-roman.afm", "times-roman.tbl",
                 "TIMES-ROMAN", "times-roman.afm"},
        NameCase{"BackslashDirectory", "c:\\psfonts\\tir.afm", "c:\\psfonts\\tir.afm", "tir.tbl",
                 "TIR", "tir.afm"},
        NameCase{"TwoDots", "times.new.afm", "times.new.afm", "times.tbl", "TIMES",
                 "times.new.afm"},
        NameCase{"SlashDirectory", "fonts/times.afm", "fonts/times.afm", "times.tbl", "TIMES",
                 "times.afm"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

struct UsageCase {
  const char* label;
  std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.label; }

class MolventUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(MolventUsage, WritesUsageTextOnly) {
  ScopedTempDir tmp;
  write_file(tmp.file("times.afm"), afm({"C 32 ; WX 250 ; N space ;"}));
  RunResult r = run_program("molvent", GetParam().args, in_dir(tmp.path()));
  EXPECT_EQ(r.status, 2);  // nothing converted
  EXPECT_EQ(r.out,
            "\r\nSyntax : quobrin filename[.afm] (extension optional)"
            "\r\nPurpose: make XyWrite Ghostscript/PostScript width table modules (TBL)"
            "\r\n for building XyWrite width tables from PostScript font AFM files.");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"times.afm"}));
}

INSTANTIATE_TEST_SUITE_P(Args, MolventUsage,
                         testing::Values(UsageCase{"None", {}},
                                         UsageCase{"Two", {"times.afm", "times.afm"}},
                                         UsageCase{"Missing", {"helvetica"}}),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace xy::test
