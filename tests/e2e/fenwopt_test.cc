// Fenwopt end to end: DLX files in, dialog modules (.cod) out, compared byte
// for byte. Every expected dialog line below is written out by hand from the
// column rules: the character (dropped when it is a blank), ":", the name text,
// "#" at column 48, the three number bytes, a blank, DLX columns 53 (54) to 80,
// all without trailing blanks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

using namespace std::string_literals;

const std::string kCrLf = "\r\n";
const std::string kEof = "\x1a";

std::string blanks(int n) { return std::string(n, ' '); }

// 50 distinct name bytes, so that a lost or shifted column shows.
const std::string kName50 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";

struct DialogCase {
  const char* label;
  std::string dlx_line;     // without its CR LF
  std::string dialog_line;  // without its CR LF
  size_t length;            // of the dialog line, as a check on the data above
};

const std::vector<DialogCase>& dialog_cases() {
  static const std::vector<DialogCase> cases = {
      {"Letter", "065 A", "A: A" + blanks(43) + "#065", 51},
      {"HighByte", "228 adieresis", "\xe4: adieresis" + blanks(35) + "#228", 51},
      {"BlankCharacter", "032 space", ": space" + blanks(40) + "#032", 51},
      {"BlankCharacter288", "288 x", ": x" + blanks(44) + "#288", 51},
      // Blank number field: number 0, and the mark's number bytes are trimmed.
      {"EmptyLine", "", "\0:"s + blanks(45) + "#", 48},
      {"Zero", "000 notdef", "\0: notdef"s + blanks(38) + "#000", 51},
      {"Wraps256", "256 x", "\0: x"s + blanks(43) + "#256", 51},
      {"Negative", "-01 minus", "\xff: minus" + blanks(39) + "#-01", 51},
      {"Above255", "999 z", "\xe7: z" + blanks(43) + "#999", 51},
      {"LeadingBlanks", "  1 one", "\x01: one" + blanks(41) + "#  1", 51},
      // The mark repeats the DLX bytes, not the number read from them.
      {"NoExponent", "1e3 x", "\x01: x" + blanks(43) + "#1e3", 51},
      // The separating blank was column 3 and goes into the mark.
      {"TwoDigits", "65 A", "A:A" + blanks(44) + "#65", 50},
      {"Comment", "; comment", "\0:omment"s + blanks(39) + "#; c", 51},
      {"NumberAlone", "065", "A:" + blanks(45) + "#065", 51},
      // A control character is written as it is, and only blanks are trimmed.
      {"ControlBytes", "009 tab\x1a" "end\t", "\t: tab\x1a" "end\t" + blanks(36) + "#009", 51},
      // Name columns 45-48 give way to the mark; 49-50 come back after it.
      {"LongName", "065 " + kName50,
       "A: " + kName50.substr(0, 44) + "#065 " + kName50.substr(48, 2), 54},
      {"LongNameBlankCharacter", "032 " + kName50,
       ": " + kName50.substr(0, 45) + "#032 " + kName50.substr(49, 1), 53},
      {"TailAtColumn80", "065 A" + blanks(70) + "12345",
       "A: A" + blanks(43) + "#065 " + blanks(23) + "12345", 80},
      // Without the character everything after the mark moves one column left.
      {"TailAtColumn80BlankCharacter", "032 space" + blanks(66) + "12345",
       ": space" + blanks(40) + "#032 " + blanks(22) + "12345", 79},
      // Bytes 81 on fill CHRNO and OUTPUT at the import and are overwritten.
      {"LongerThan80", "065 A" + blanks(70) + "12345" + "6789" + std::string(100, 'Q'),
       "A: A" + blanks(43) + "#065 " + blanks(23) + "12345", 80},
  };
  return cases;
}

// Runs fenwopt on `dlx` (written as cp850.dlx) and returns cp850.cod; checks
// that the run ends quietly and leaves no scratch file.
std::string convert(const std::string& dlx) {
  ScopedTempDir tmp;
  write_file(tmp.file("cp850.dlx"), dlx);
  RunResult r = run_program("fenwopt", {"cp850.dlx"}, in_dir(tmp.path()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"cp850.cod", "cp850.dlx"}));
  if (!file_exists(tmp.file("cp850.cod"))) return "<no cp850.cod>";
  return read_file(tmp.file("cp850.cod"));
}

class FenwoptLine : public testing::TestWithParam<DialogCase> {};

TEST_P(FenwoptLine, GivesItsDialogLine) {
  const DialogCase& c = GetParam();
  ASSERT_EQ(c.dialog_line.size(), c.length) << "expected data";
  std::string cod = convert(c.dlx_line + kCrLf);
  EXPECT_EQ(visible(cod), visible(c.dialog_line + kCrLf + kEof));
}

INSTANTIATE_TEST_SUITE_P(Dlx, FenwoptLine, testing::ValuesIn(dialog_cases()),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                           return std::string(info.param.label);
                         });

TEST(Fenwopt, AllLinesOfOneFileInOrder) {
  std::string dlx, cod;
  for (const DialogCase& c : dialog_cases()) {
    dlx += c.dlx_line + kCrLf;
    cod += c.dialog_line + kCrLf;
  }
  EXPECT_EQ(visible(convert(dlx)), visible(cod + kEof));
}

TEST(Fenwopt, CodePageFixture) {
  ScopedTempDir tmp;
  write_file(tmp.file("cp850.dlx"), read_fixture("fenwopt/cp850.dlx"));
  RunResult r = run_program("fenwopt", {"cp850.dlx"}, in_dir(tmp.path()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(visible(read_file(tmp.file("cp850.cod"))),
            visible(read_fixture("fenwopt/cp850.cod")));
}

TEST(Fenwopt, EmptyFileGivesEmptyDialogModule) {
  EXPECT_EQ(visible(convert("")), "");
}

TEST(Fenwopt, LastLineWithoutLineEnd) {
  EXPECT_EQ(visible(convert("065 A\r\n066 B")),
            visible("A: A" + blanks(43) + "#065" + kCrLf + "B: B" + blanks(43) + "#066" + kCrLf +
                    kEof));
}

// Only CR LF ends a line: the whole file is one record, its LFs part of the name.
TEST(Fenwopt, LineFeedOnlyFileIsOneLine) {
  EXPECT_EQ(visible(convert("065 A\n066 B\n")),
            visible("A: A\n066 B\n" + blanks(36) + "#065" + kCrLf + kEof));
}

TEST(Fenwopt, ExtensionMayBeLeftOut) {
  ScopedTempDir tmp;
  write_file(tmp.file("times.dlx"), "065 A\r\n");
  RunResult r = run_program("fenwopt", {"TIMES"}, in_dir(tmp.path()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"times.cod", "times.dlx"}));
}

TEST(Fenwopt, ReplacesAnOlderDialogModuleAndScratchTable) {
  ScopedTempDir tmp;
  write_file(tmp.file("cp850.dlx"), "065 A\r\n");
  write_file(tmp.file("cp850.cod"), std::string(500, 'x'));
  write_file(tmp.file("dlx_data.dbf"), "left over by an interrupted run");
  RunResult r = run_program("fenwopt", {"cp850.dlx"}, in_dir(tmp.path()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(visible(read_file(tmp.file("cp850.cod"))),
            visible("A: A" + blanks(43) + "#065" + kCrLf + kEof));
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"cp850.cod", "cp850.dlx"}));
}

struct UsageCase {
  const char* label;
  std::vector<std::string> args;
};

class FenwoptUsage : public testing::TestWithParam<UsageCase> {};

// Wrong argument counts and a missing input give the usage text and touch no file.
TEST_P(FenwoptUsage, WritesUsageTextOnly) {
  ScopedTempDir tmp;
  write_file(tmp.file("cp850.dlx"), "065 A\r\n");
  RunResult r = run_program("fenwopt", GetParam().args, in_dir(tmp.path()));
  EXPECT_EQ(r.status, 2);  // nothing converted
  EXPECT_EQ(r.out,
            "\r\nSyntax : fenwopt filename[.dlx]"
            "\r\nPurpose: make CP-specific Xy dialog module (COD) from a special DLX text file"
            "\r\n         with character number and character name");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"cp850.dlx"}));
}

INSTANTIATE_TEST_SUITE_P(Args, FenwoptUsage,
                         testing::Values(UsageCase{"None", {}},
                                         UsageCase{"Two", {"cp850.dlx", "cp850.dlx"}},
                                         UsageCase{"Missing", {"cp437"}}),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace xy::test
