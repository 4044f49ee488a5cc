// Pelvaro end to end: the real program in a fresh directory, its .rls (and
// the .stx and .sub it shares with Tarnisk) compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

using Lines = std::vector<std::string>;

// A replace routine without replace lines is the start block and CR LF (21
// bytes), then the tail opening line, the merge loop, the end block and 0x1A.
std::string routine_with(const Lines& replace_lines) {
  // The routine without any replace lines is 268 bytes; the size check makes a changed fixture
  // fail before any comparison.
  const std::string empty_routine = read_fixture("pelvaro/no_lines.rls");
  EXPECT_EQ(empty_routine.size(), 268u);
  // Splitting at byte 21 puts the replace lines right after the start block, each with CR LF. With
  // no lines the fixture comes back unchanged, which is what codes 0 and -1 give.
  return empty_routine.substr(0, 21) + crlf_lines(replace_lines) + empty_routine.substr(21);
}

// A replace line: the "cia" command frame around `middle`.
std::string replace_line(const std::string& middle) {
  // The length is 19 bytes plus the name: 3 frame bytes, "cia \$" (6), "$\A\" (4), 3 closing frame
  // bytes and ";*;" (3). A hex escape such as 0xFF "7E" replaces the one literal byte with three,
  // giving 21.
  return "\xFF\x82\xAB" + middle + "\xFF\x82\x7F;*;";
}

// Width and box are fixed, so only the code and the name vary between cases.
std::string metrics_line(int code, const std::string& name) {
  return "C " + std::to_string(code) + " ; WX 500 ; N " + name + " ; B 0 0 0 0 ;";
}

// A name that shows where it is cut: "abc...xyz0...9ABC...".
std::string long_name(size_t length) {
  const std::string letters =
      "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return letters.substr(0, length);
}

// The outcome of one Pelvaro run. rls stays empty when no RLS file was written, and files is the
// directory listing after the run.
struct PelvaroRun {
  RunResult result;
  std::string rls;
  std::vector<std::string> files;
};

// The scratch directory is removed when this returns, so the listing and the RLS bytes are copied
// out first.
PelvaroRun run_pelvaro(const std::string& afm_name, const std::string& afm_bytes,
                       const std::string& rls_name) {
  ScopedTempDir tmp;
  write_file(tmp.file(afm_name), afm_bytes);
  PelvaroRun run;
  run.result = run_program("pelvaro", {afm_name}, in_dir(tmp.path()));
  run.files = list_dir(tmp.path());
  if (file_exists(tmp.file(rls_name))) run.rls = read_file(tmp.file(rls_name));
  return run;
}

// Uses Tarnisk's example input, since Pelvaro writes the same .stx and .sub plus its own .rls, and
// reports a fifth line for it.
TEST(PelvaroTest, WholeExample) {
  ScopedTempDir tmp;
  write_file(tmp.file("example.afm"), read_fixture("tarnisk/example.afm"));
  RunResult result = run_program("pelvaro", {"example.afm"}, in_dir(tmp.path()));

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "\r\nPELVARO - make XyWrite PostScript substitution tables"
            "\r\nInput file                     : example.afm"
            "\r\nSubstitution table             : example.sub"
            "\r\nSubstitution documentation     : example.stx"
            "\r\nXy RLS (= Orig., no reencoding): example.rls");
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"example.afm", "example.rls",
                                                            "example.stx", "example.sub"}));

  const std::string rls = read_file(tmp.file("example.rls"));
  const std::string expected = read_fixture("pelvaro/example.rls");
  ASSERT_EQ(expected.size(), 478u);
  EXPECT_EQ(visible(rls), visible(expected));
  // The replace lines of the example one by one, in input order; code -1 has none.
  EXPECT_EQ(visible(rls), visible(routine_with({
                              replace_line("cia \\$space$\\ \\"),
                              replace_line("cia \\$A$\\A\\"),
                              replace_line("cia |$backslash$|\\|"),
                              replace_line("cia \\$asciitilde$\\\xFF" "7E\\"),
                              replace_line("cia \\$exclamdown$\\\xA1\\"),
                              replace_line("cia \\$guillemotleft$\\\xFF" "AE\\"),
                              replace_line("cia \\$ydieresis$\\\xFF" "FF\\"),
                          })));
  // The first 21 bytes are the start block and its CR LF, where routine_with inserts the lines.
  EXPECT_EQ(visible(rls.substr(0, 21)),
            visible("\xFF\x82\xAB" "es 1\xFF\x82\x7F\xFF\x81\xAD\xFF\x80\xF1;*;\r\n"));
  // The last 39 bytes are the end block, closing with 0x1A.
  EXPECT_EQ(visible(rls.substr(rls.size() - 39)),
            visible("\xFF\x82\xAB" "wait\xFF\x82\x7F\xAE" "EI\xAF\xAE" "GLb\xAF\xAE" "EI\xAF"
                    "\xFF\x80\xF1\xAE" "PRDone\xAF\xAE" "EX\xAF\x1A"));

  // The substitution data are Tarnisk's.
  EXPECT_EQ(visible(read_file(tmp.file("example.stx"))),
            visible(read_fixture("tarnisk/example.stx")));
  EXPECT_EQ(visible(read_file(tmp.file("example.sub"))),
            visible(read_fixture("tarnisk/example.sub")));
}

TEST(PelvaroTest, WholeRoutines) {
  struct Case {
    const char* what;
    std::string afm;
    const char* rls_fixture;
    size_t size;
  };
  // 290 bytes for one line of code 65 is 268 + 22: 19 + 1 for the name "A", plus CR LF.
  const Case cases[] = {
      {"one line of code 65", read_fixture("pelvaro/one_a.afm"), "pelvaro/one_a.rls", 290},
      {"no metrics line", read_fixture("tarnisk/no_metrics.afm"), "pelvaro/no_lines.rls", 268},
      {"codes 0 and -1 only",
       crlf_lines({metrics_line(0, "zero"), metrics_line(-1, "apple")}), "pelvaro/no_lines.rls",
       268},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PelvaroRun run = run_pelvaro("font.afm", c.afm, "font.rls");
    EXPECT_EQ(run.result.status, 0);
    const std::string expected = read_fixture(c.rls_fixture);
    ASSERT_EQ(expected.size(), c.size);
    EXPECT_EQ(visible(run.rls), visible(expected));
  }
}

struct LineCase {
  std::string what;
  Lines afm;    // input lines
  Lines lines;  // the replace lines they give
};

// Codes above 255 lose 256, so 256 gives a 0x00 literal, 288 a blank (32) and 348 a backslash
// (92). A backslash literal switches the delimiters from backslashes to bars. Codes 0 and -1 give
// no line, and duplicates stay in input order.
std::vector<LineCase> line_cases() {
  std::vector<LineCase> cases = {
      {"code 32", {metrics_line(32, "space")}, {replace_line("cia \\$space$\\ \\")}},
      {"code 65", {metrics_line(65, "A")}, {replace_line("cia \\$A$\\A\\")}},
      {"code 92", {metrics_line(92, "backslash")}, {replace_line("cia |$backslash$|\\|")}},
      {"code 126", {metrics_line(126, "asciitilde")},
       {replace_line("cia \\$asciitilde$\\\xFF" "7E\\")}},
      {"code 161", {metrics_line(161, "exclamdown")},
       {replace_line("cia \\$exclamdown$\\\xA1\\")}},
      {"code 174", {metrics_line(174, "guillemotleft")},
       {replace_line("cia \\$guillemotleft$\\\xFF" "AE\\")}},
      {"code 255", {metrics_line(255, "ydieresis")},
       {replace_line("cia \\$ydieresis$\\\xFF" "FF\\")}},
      {"code 1: raw byte", {metrics_line(1, "one")}, {replace_line("cia \\$one$\\\x01\\")}},
      {"code 10", {metrics_line(10, "lf")}, {replace_line("cia \\$lf$\\\xFF" "0A\\")}},
      {"code 26", {metrics_line(26, "eof")}, {replace_line("cia \\$eof$\\\xFF" "1A\\")}},
      {"code 256: literal 0x00", {metrics_line(256, "extra")},
       {replace_line("cia \\$extra$\\\xFF" "00\\")}},
      {"code 288: literal blank", {metrics_line(288, "c288")}, {replace_line("cia \\$c288$\\ \\")}},
      {"code 348: literal backslash", {metrics_line(348, "c348")},
       {replace_line("cia |$c348$|\\|")}},
      {"codes 0 and -1 give none", {metrics_line(0, "zero"), metrics_line(-1, "apple")}, {}},
      {"marked records between", {metrics_line(0, "zero"), metrics_line(65, "A"),
                                  metrics_line(-1, "apple"), metrics_line(66, "B")},
       {replace_line("cia \\$A$\\A\\"), replace_line("cia \\$B$\\B\\")}},
      {"duplicates in input order",
       {metrics_line(65, "A"), metrics_line(66, "B"), metrics_line(65, "A")},
       {replace_line("cia \\$A$\\A\\"), replace_line("cia \\$B$\\B\\"),
        replace_line("cia \\$A$\\A\\")}},
      // Backslashes of the name become bars in the backslash character's line.
      {"backslash literal, backslash in the name", {metrics_line(92, "a\\b")},
       {replace_line("cia |$a|b$|\\|")}},
      {"plain literal, backslash in the name", {metrics_line(65, "a\\b")},
       {replace_line("cia \\$a\\b$\\A\\")}},
      // The condition looks at the text: a name holding "\ \\" sets it off.
      {"name holding the backslash pattern", {metrics_line(65, "x\\ \\\\y")},
       {replace_line("cia |$x|\\|y$|A|")}},
  };

  // Long names give whole lines: 19 bytes plus the name, 21 with a hex escape;
  // names are cut to 49 characters.
  for (size_t n : {41, 42, 45, 48, 49, 55}) {
    // Names longer than 49 characters are cut to their first 49, so 55 keeps the same 49 as 49
    // does.
    const std::string kept = long_name(std::min<size_t>(n, 49));
    cases.push_back({"plain literal, name of " + std::to_string(n),
                     {metrics_line(65, long_name(n))},
                     {replace_line("cia \\$" + kept + "$\\A\\")}});
  }
  for (size_t n : {39, 40, 49, 55}) {
    const std::string kept = long_name(std::min<size_t>(n, 49));
    cases.push_back({"hex-escaped literal, name of " + std::to_string(n),
                     {metrics_line(126, long_name(n))},
                     {replace_line("cia \\$" + kept + "$\\\xFF" "7E\\")}});
  }
  for (size_t n : {48, 49}) {
    // Both lengths are at most 49, so the whole name is kept.
    cases.push_back({"blank literal, name of " + std::to_string(n),
                     {metrics_line(32, long_name(n))},
                     {replace_line("cia \\$" + long_name(n) + "$\\ \\")}});
  }
  for (size_t n : {41, 46, 47, 49, 55}) {
    const std::string kept = long_name(std::min<size_t>(n, 49));
    cases.push_back({"backslash literal, name of " + std::to_string(n),
                     {metrics_line(92, long_name(n))},
                     {replace_line("cia |$" + kept + "$|\\|")}});
  }
  return cases;
}

// Each case is a separate run in its own directory, compared to the fixture routine with its
// expected lines inserted.
TEST(PelvaroTest, ReplaceLines) {
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.what);
    PelvaroRun run = run_pelvaro("font.afm", crlf_lines(c.afm), "font.rls");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(visible(run.rls), visible(routine_with(c.lines)));
  }
}

TEST(PelvaroTest, LongestLinesAreWhole) {
  // 49 characters with a hex escape: the longest line there is.
  const std::string line = replace_line("cia \\$" + long_name(49) + "$\\\xFF" "7E\\");
  // 49 + 21 = 70, the hex-escape line with the longest name kept. A 60-character name is cut to
  // that.
  ASSERT_EQ(line.size(), 70u);
  PelvaroRun run = run_pelvaro("font.afm", crlf_lines({metrics_line(126, long_name(60))}),
                               "font.rls");
  EXPECT_EQ(visible(run.rls), visible(routine_with({line})));
}

// A directory part that holds ".afm" spares the extension, and a base name
// without a dot gives the bare output names.
TEST(PelvaroTest, BaseNameWithoutDotWritesRls) {
  ScopedTempDir tmp;
  // The backslash is part of one file name here, yet the program reads "x.afm" before it as a
  // directory part. That leaves base name "times" with no dot, so the outputs are "rls", "stx" and
  // "sub".
  const std::string input = "x.afm\\times";
  write_file(tmp.file(input), read_fixture("pelvaro/one_a.afm"));
  RunResult result = run_program("pelvaro", {input}, in_dir(tmp.path()));

  EXPECT_EQ(result.status, 0);
  // The input keeps its name with the backslash, and all outputs land beside it in the run
  // directory.
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{"rls", "stx", "sub", input}));
  EXPECT_EQ(visible(read_file(tmp.file("rls"))), visible(read_fixture("pelvaro/one_a.rls")));
}

}  // namespace
}  // namespace xy::test
