// Brisvaj end to end: ENX files in, .rln replace routines out, compared byte
// for byte with golden files built from the byte descriptions of the blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

// The pieces of a replace line.
const std::string kHead = "\xFF\x82\xAB" "CIA \\$";
const std::string kClosing = "\\" "\xFF\x82\x7F" ";*;";

std::string replace_line(const std::string& name, const std::string& replacement) {
  return kHead + name + "$\\" + replacement + kClosing;
}

// The .rln of an empty ENX file: start block, one CR LF, the tail blocks.
std::string empty_rln() { return read_fixture("brisvaj/empty.rln"); }

// The .rln whose replace lines are `body` (each with its CR LF).
std::string rln_with(const std::string& body) {
  const std::string empty = empty_rln();
  // 19 bytes of start block and its CR LF, then the CR LF of the empty body.
  return empty.substr(0, 21) + body + empty.substr(23);
}

RunResult run_brisvaj(const ScopedTempDir& tmp, const std::string& enx) {
  write_file(tmp.file("cp850.enx"), enx);
  return run_program("brisvaj", {"cp850.enx"}, in_dir(tmp.path()));
}

struct LineCase {
  std::string what;
  std::string enx_line;
  std::string expected;  // the replace line as it stands in the .rln
};

std::vector<LineCase> line_cases() {
  const std::string name237(237, 'n');
  const std::string name238(238, 'n');
  const std::string name250 = std::string(240, 'n') + "abcdefghij";
  const std::string space_escape = " \xFF" "FF" "\xFF" "00";
  return {
      {"character number", "Adieresis 142", replace_line("Adieresis", "\x8E")},
      {"code after the number 0", "bullet 0 @B", replace_line("bullet", "@B")},
      {"name cut at the bar", "germandbls|sharp-s 225", replace_line("germandbls", "\xE1")},
      {"space line",
       "space 32",
       "\xFF\x82\xAB" "CIA \\$space$\\ " "\xFF" "FF" "\xFF" "00" "\\" "\xFF\x82\x7F" ";*;"},
      {"space with a code", "space 32 S1", replace_line("space", "S1")},
      {"backslash line from 92",
       "backslash 92",
       "\xFF\x82\xAB" "CIA |$backslash$|\\|" "\xFF\x82\x7F" ";*;"},
      {"backslash line from the code \\",
       "backslash 0 \\",
       "\xFF\x82\xAB" "CIA |$backslash$|\\|" "\xFF\x82\x7F" ";*;"},
      {"backslash with nothing",
       "backslash 0",
       "\xFF\x82\xAB" "CIA \\$backslash$\\\\" "\xFF\x82\x7F" ";*;"},
      {"no number", "Euro", replace_line("Euro", "")},
      {"256 is 0x00", "dotlessi 256", replace_line("dotlessi", "")},
      {"288 is a blank", "grave 288", replace_line("grave", "")},
      {"-1 is 0xFF", "minus -1", replace_line("minus", "\xFF")},
      {"raw 0x1A", "arrowright 26", replace_line("arrowright", "\x1A")},
      {"raw 0xAE", "guillemotleft 174", replace_line("guillemotleft", "\xAE")},
      {"hex escape as code", "asciitilde 0 \xFF" "7E", replace_line("asciitilde", "\xFF" "7E")},
      {"empty name", "|alias 65", replace_line("", "A")},
      {"empty line", "", replace_line("", "")},
      // Codes of 14 and more bytes keep the whole closing of their line.
      {"14-byte code", "ogonek 206 ABCDEFGHIJKLMN", replace_line("ogonek", "ABCDEFGHIJKLMN")},
      {"20-byte code",
       "ogonek 206 ABCDEFGHIJKLMNOPQRST",
       replace_line("ogonek", "ABCDEFGHIJKLMNOPQRST")},
      {"code cut at 20 bytes",
       "ogonek 206 ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       replace_line("ogonek", "ABCDEFGHIJKLMNOPQRST")},
      // The number counts with the first 20 bytes of its token only.
      {"long number token", "A 0000000000000000000065", replace_line("A", "")},
      {"long number token with a code",
       "A 1234567890123456789012345 Q",
       replace_line("A", "Q")},
      {"237-byte name fills 256 bytes", name237 + " 65", replace_line(name237, "A")},
      {"238-byte name loses the last byte",
       name238 + " 65",
       replace_line(name238, "A").substr(0, 256)},
      {"name cut at 247 bytes", name250 + " 65", kHead + name250.substr(0, 247)},
      {"fourth token dropped", "Adieresis 142 A1 xyz", replace_line("Adieresis", "A1")},
      {"code of tabs only", "Adieresis 142 \t\t", replace_line("Adieresis", "\x8E")},
      // The two fixes rewrite text, not records.
      {"space code beginning with a backslash",
       "space 0 \\x",
       "\xFF\x82\xAB" "CIA \\$space$\\" + space_escape + "\\x" + kClosing},
      {"backslash code of two backslashes",
       "backslash 0 \\\\",
       "\xFF\x82\xAB" "CIA |$backslash$|\\|" "\\" "\xFF\x82\x7F" ";*;"},
  };
}

TEST(BrisvajTest, EachEnxLineGivesItsReplaceLine) {
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.what);
    ScopedTempDir tmp;
    const RunResult result = run_brisvaj(tmp, c.enx_line + "\r\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(visible(read_file(tmp.file("cp850.rln"))), visible(rln_with(c.expected + "\r\n")));
  }
}

TEST(BrisvajTest, EmptyEnxFileGivesTheBlocksAroundOneLineEnd) {
  ScopedTempDir tmp;
  const RunResult result = run_brisvaj(tmp, "");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string rln = read_file(tmp.file("cp850.rln"));
  EXPECT_EQ(rln.size(), 340u);
  EXPECT_EQ(visible(rln), visible(empty_rln()));
}

TEST(BrisvajTest, TwoLinesGiveTheWholeFile) {
  ScopedTempDir tmp;
  const RunResult result = run_brisvaj(tmp, read_fixture("brisvaj/two_lines.enx"));
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string rln = read_file(tmp.file("cp850.rln"));
  EXPECT_EQ(rln.size(), 400u);
  EXPECT_EQ(visible(rln), visible(read_fixture("brisvaj/two_lines.rln")));
}

TEST(BrisvajTest, RunIsSilentAndLeavesOnlyInputAndOutput) {
  ScopedTempDir tmp;
  const RunResult result = run_brisvaj(tmp, read_fixture("brisvaj/two_lines.enx"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(visible(result.out), "");
  EXPECT_EQ(visible(result.err), "");
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"cp850.enx", "cp850.rln"}));
}

TEST(BrisvajTest, InputNameWithoutDotGivesTheBareNameRln) {
  // ".enx" stands only in the directory part, which the base name loses.
  ScopedTempDir tmp;
  const std::string input = "d.enx\\cp850";
  write_file(tmp.file(input), read_fixture("brisvaj/two_lines.enx"));
  const RunResult result = run_program("brisvaj", {input}, in_dir(tmp.path()));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(visible(read_file(tmp.file("rln"))), visible(read_fixture("brisvaj/two_lines.rln")));
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{input, "rln"}));
}

TEST(BrisvajTest, UsageTextWithoutExactlyOneUsableArgument) {
  const std::string usage =
      "\r\nSyntax : brisvaj filename[.enx]"
      "\r\nPurpose: make CP-specific RLN file from a special ENX text file"
      "\r\n         with encoding data";
  const std::vector<std::vector<std::string>> argument_lists = {
      {}, {"cp850", "cp437"}, {"missing"}};
  for (const auto& arguments : argument_lists) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    ScopedTempDir tmp;
    write_file(tmp.file("cp850.enx"), "Adieresis 142\r\n");
    write_file(tmp.file("cp437.enx"), "Adieresis 142\r\n");
    const RunResult result = run_program("brisvaj", arguments, in_dir(tmp.path()));
    EXPECT_EQ(result.status, 2);  // nothing converted
    EXPECT_EQ(visible(result.out), visible(usage));
    EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"cp437.enx", "cp850.enx"}));
  }
}

std::uint16_t little_endian16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// A write that fails is reported and ends the run with status 1. With no
// line, the export writes nothing and the routine of 340 bytes is the first
// write to pass a file size limit of 256 bytes, which the work table stays
// below.
TEST(BrisvajTest, FailingWriteOfTheRlnEndsWithStatusOne) {
  ScopedTempDir tmp;
  write_file(tmp.file("cp850.enx"), "");
  RunOptions options = in_dir(tmp.path());
  options.file_size_limit = 256;
  const RunResult result = run_program("brisvaj", {"cp850.enx"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Write error: cp850.rln"), std::string::npos) << visible(result.err);
  EXPECT_NE(result.err.find("Called from MAKE_RLN("), std::string::npos) << visible(result.err);

  // The work table stays behind, its XYCHRNO wide enough for a 20-byte code
  // and the 7-byte closing: records of 1 + 256 + 27 + 20 bytes.
  const std::string table = read_file(tmp.file("enx_data.dbf"));
  ASSERT_GE(table.size(), 130u);
  EXPECT_EQ(little_endian16(table, 8), 130);
  EXPECT_EQ(little_endian16(table, 10), 304);
  EXPECT_EQ(table.substr(64, 7), std::string("XYCHRNO"));
  EXPECT_EQ(static_cast<unsigned char>(table[64 + 16]), 27);
}

}  // namespace
}  // namespace xy::test
