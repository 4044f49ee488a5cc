// Tarnisk end to end: the real program in a fresh directory, its .stx and
// .sub compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

using namespace std::string_literals;

using Lines = std::vector<std::string>;

// A documentation file: its lines and 0x1A, or nothing at all without lines.
std::string stx_of(const Lines& lines) {
  return lines.empty() ? std::string() : crlf_lines(lines) + "\x1A";
}

// The fixed head of every substitution table, taken from the table of an
// input without character metrics lines (head, "ET", 0x1A).
std::string substitution_head() {
  const std::string empty_table = read_fixture("tarnisk/no_metrics.sub");
  EXPECT_EQ(empty_table.size(), 110u);
  return empty_table.substr(0, empty_table.size() - 5);
}

std::string sub_of(const Lines& body) {
  return substitution_head() + crlf_lines(body) + "ET\r\n\x1A";
}

struct TarniskRun {
  RunResult result;
  std::string stx;
  std::string sub;
  std::vector<std::string> files;
};

TarniskRun run_tarnisk(const std::string& afm_name, const std::string& afm_bytes) {
  ScopedTempDir tmp;
  write_file(tmp.file(afm_name), afm_bytes);
  TarniskRun run;
  run.result = run_program("tarnisk", {afm_name}, in_dir(tmp.path()));
  run.files = list_dir(tmp.path());
  const std::string base = afm_name.substr(0, afm_name.find('.') + 1);
  if (file_exists(tmp.file(base + "stx"))) run.stx = read_file(tmp.file(base + "stx"));
  if (file_exists(tmp.file(base + "sub"))) run.sub = read_file(tmp.file(base + "sub"));
  return run;
}

TEST(TarniskTest, WholeExample) {
  TarniskRun run = run_tarnisk("example.afm", read_fixture("tarnisk/example.afm"));

  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.out,
            "\r\nTARNISK - make XyWrite PostScript substitution tables"
            "\r\nInput file                     : example.afm"
            "\r\nSubstitution table             : example.sub"
            "\r\nSubstitution documentation     : example.stx");
  const std::string stx = read_fixture("tarnisk/example.stx");
  const std::string sub = read_fixture("tarnisk/example.sub");
  ASSERT_EQ(stx.size(), 164u);
  ASSERT_EQ(sub.size(), 138u);
  EXPECT_EQ(visible(run.stx), visible(stx));
  EXPECT_EQ(visible(run.sub), visible(sub));
  // No .rls, and the scratch tables are gone.
  EXPECT_EQ(run.files, (std::vector<std::string>{"example.afm", "example.stx", "example.sub"}));
}

TEST(TarniskTest, InputWithoutCharacterMetricsLines) {
  TarniskRun run = run_tarnisk("times.afm", read_fixture("tarnisk/no_metrics.afm"));

  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.files, (std::vector<std::string>{"times.afm", "times.stx", "times.sub"}));
  EXPECT_EQ(run.stx, "");
  EXPECT_EQ(visible(run.sub), visible(read_fixture("tarnisk/no_metrics.sub")));
}

// A name that shows where it is cut: "abc...xyz0...9ABC...".
std::string long_name(size_t length) {
  const std::string letters =
      "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return letters.substr(0, length);
}

struct LineCase {
  const char* what;
  std::string afm;  // the whole input file
  Lines stx;        // documentation lines
  Lines sub;        // substitution body lines
};

// A metrics line with the given code text between "C " and "; WX".
std::string with_code_text(const std::string& code_text) {
  return crlf_lines({"C " + code_text + "; WX 250 ; N x ;"});
}

std::vector<LineCase> line_cases() {
  return {
      // Small codes: one-digit octal for 1 to 7, and only 2 and 3 qualify.
      {"code 1", crlf_lines({"C 1 ; WX 250 ; N one ;"}), {"  1 \x01=\\1 one"}, {}},
      {"code 2", crlf_lines({"C 2 ; WX 250 ; N two ;"}), {"  2 \x02=\\2 two"}, {"\x02=\\2"}},
      {"code 3", crlf_lines({"C 3 ; WX 250 ; N three ;"}), {"  3 \x03=\\3 three"},
       {"\x03=\\3"}},
      {"code 8", crlf_lines({"C 8 ; WX 250 ; N eight ;"}), {"  8 \x08=\\010 eight"}, {}},
      {"code 63", crlf_lines({"C 63 ; WX 250 ; N question ;"}), {" 63 ?=\\077 question"}, {}},
      // Codes up to 0 are documented but have no substitution.
      {"code 0", crlf_lines({"C 0 ; WX 250 ; N zero ;"}), {"  0 \x00=\\ zero"s}, {}},
      {"code -1", crlf_lines({"C -1 ; WX 790 ; N apple ;"}), {" -1 \xFF=\\ apple"}, {}},
      // Upper codes; the six XyWrite bytes are escaped in the .sub only.
      {"code 128", crlf_lines({"C 128 ; WX 250 ; N Euro ;"}), {"128 \x80=\\200 Euro"},
       {"\x80=\\200"}},
      {"code 174", crlf_lines({"C 174 ; WX 500 ; N guillemotleft ;"}),
       {"174 \xAE=\\256 guillemotleft"}, {"\xFF" "AE=\\256"}},
      {"code 175", crlf_lines({"C 175 ; WX 333 ; N macron ;"}), {"175 \xAF=\\257 macron"},
       {"\xFF" "AF=\\257"}},
      {"code 253", crlf_lines({"C 253 ; WX 333 ; N c253 ;"}), {"253 \xFD=\\375 c253"},
       {"\xFF" "FD=\\375"}},
      {"code 254", crlf_lines({"C 254 ; WX 333 ; N c254 ;"}), {"254 \xFE=\\376 c254"},
       {"\xFF" "FE=\\376"}},
      {"code 255", crlf_lines({"C 255 ; WX 500 ; N ydieresis ;"}),
       {"255 \xFF=\\377 ydieresis"}, {"\xFF" "FF=\\377"}},
      {"code 256", crlf_lines({"C 256 ; WX 500 ; N extra ;"}), {"256 \x00=\\400 extra"s}, {}},
      {"code 1000", crlf_lines({"C 1000 ; WX 722 ; N A ;"}), {"100 \xE8=\\1750 A"}, {}},
      {"code 1024 has octal 2000", crlf_lines({"C 1024 ; WX 722 ; N B ;"}),
       {"102 \x00=\\2000 B"s}, {"\x00=\\2000"s}},
      // Raw bytes stand in the .stx as they are.
      {"code 10", crlf_lines({"C 10 ; WX 250 ; N lf ;"}), {" 10 \x0A=\\012 lf"}, {}},
      {"code 26", crlf_lines({"C 26 ; WX 250 ; N eof ;"}), {" 26 \x1A=\\032 eof"}, {}},
      // Names.
      {"no blank before the final ;", crlf_lines({"C 65 ; WX 722 ; N A;"}), {" 65 A=\\101 "},
       {}},
      {"no final ;", crlf_lines({"C 65 ; WX 722 ; N A"}), {" 65 A=\\101 "}, {}},
      {"two blanks before the name", crlf_lines({"C 65 ; WX 722 ; N  A ; B 1 2 3 4 ;"}),
       {" 65 A=\\101  A"}, {}},
      {"no \" ; N\"", crlf_lines({"C 65 ; WX 722 ;N A ;"}), {" 65 A=\\101 "}, {}},
      {"no \" ; N\", name from the fifth character", crlf_lines({"C 5 ; WX 250 ;"}),
       {"  5 \x05=\\5 ; WX 250"}, {}},
      {"55-character name", crlf_lines({"C 65 ; WX 722 ; N " + long_name(55) + " ;"}),
       {" 65 A=\\101 " + long_name(49)}, {}},
      // Code texts.
      {"empty code text", crlf_lines({"; WX 250 ; N foo ;"}), {"\x00=\\ foo"s}, {}},
      {"hexadecimal code", crlf_lines({"CH <41> ; WX 722 ; N A ;"}), {"\x00=\\ A"s}, {}},
      {"two blanks after C", crlf_lines({"C  65 ; WX 722 ; N A ;"}), {" 65 A=\\101 A"}, {}},
      // Decimal position by code text.
      {"code text 5", with_code_text("5"), {"  5 \x05=\\5 x"}, {}},
      {"code text '5 '", with_code_text("5 "), {"  5 \x05=\\5 x"}, {}},
      {"code text -1", with_code_text("-1"), {" -1 \xFF=\\ x"}, {}},
      {"code text '-1 '", with_code_text("-1 "), {" -1 \xFF=\\ x"}, {}},
      {"code text 161", with_code_text("161"), {"161 \xA1=\\241 x"}, {"\xA1=\\241"}},
      {"code text '161 '", with_code_text("161 "), {"161 \xA1=\\241 x"}, {"\xA1=\\241"}},
      {"code text '65  '", with_code_text("65  "), {" 65 A=\\101 x"}, {}},
      {"code text 1000", with_code_text("1000"), {"000 \xE8=\\1750 x"}, {}},
      {"code text '1000 '", with_code_text("1000 "), {"100 \xE8=\\1750 x"}, {}},
      {"code text '161  '", with_code_text("161  "), {" 16 \xA1=\\241 x"}, {"\xA1=\\241"}},
      {"code text '65   '", with_code_text("65   "), {"  6 A=\\101 x"}, {}},
      {"code text '-1   '", with_code_text("-1   "), {"  - \xFF=\\ x"}, {}},
      {"code text '161   '", with_code_text("161   "), {"  1 \xA1=\\241 x"}, {"\xA1=\\241"}},
      {"code text '65    '", with_code_text("65    "), {"A=\\101 x"}, {}},
      {"code text of 9 characters", with_code_text("65       "), {"A=\\101 x"}, {}},
      {"code text of 12 characters", with_code_text("65          "), {"A=\\101 x"}, {}},
      // Not character metrics lines.
      {"\";WX\"", crlf_lines({"C 65 ;WX 722 ; N A ;"}), {}, {}},
      {"\"; W0X\"", crlf_lines({"C 65 ; W0X 722 ; N A ;"}), {}, {}},
      {"marker beyond the 256th byte",
       crlf_lines({"C 65 " + std::string(260, ' ') + "; WX 722 ; N A ;"}), {}, {}},
      // Bytes 257 on reach the other fields at import; none reaches an output.
      {"400-byte line",
       crlf_lines({"C 65 ; WX 722 ; N A ;" + std::string(235, ' ') + std::string(144, 'Z')}),
       {" 65 A=\\101 A"}, {}},
      // LF alone ends no line: the whole file is one record, and the name
      // runs on to the next " ; ", past the LF.
      {"LF-only file", "C 65 ; WX 722 ; N A ;\nC 66 ; WX 667 ; N B ;\n",
       {" 65 A=\\101 A ;\nC 66"}, {}},
      {"LF-only file, marker beyond the 256th byte",
       "Comment " + std::string(250, 'c') + "\nC 65 ; WX 722 ; N A ;\n", {}, {}},
      // Input order is kept, and the other lines are dropped.
      {"several lines",
       crlf_lines({"StartCharMetrics 3", "C 66 ; WX 667 ; N B ;", "Comment x", "C 2 ; WX 1 ; N two ;",
                   "C 66 ; WX 667 ; N B ;", "EndCharMetrics"}),
       {" 66 B=\\102 B", "  2 \x02=\\2 two", " 66 B=\\102 B"}, {"\x02=\\2"}},
  };
}

TEST(TarniskTest, OneInputPerCase) {
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.what);
    TarniskRun run = run_tarnisk("in.afm", c.afm);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(visible(run.stx), visible(stx_of(c.stx)));
    EXPECT_EQ(visible(run.sub), visible(sub_of(c.sub)));
  }
}

}  // namespace
}  // namespace xy::test
