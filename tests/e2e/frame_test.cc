// The frame that all five programs share: arguments, usage texts, input
// names, output names, reports, scratch files, failures and interrupts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

const char kCrLf[] = "\r\n";

// Each line is preceded by CR LF rather than followed by it, so {"a", "b"} gives "\r\na\r\nb" and
// an empty list gives "". This is the form the programs print their console lines in.
std::string console(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += kCrLf + line;
  return out;
}

// The smallest AFM input used here: two character metrics lines between the start and end markers,
// each ended with CR LF. It is enough for a Tarnisk run to succeed.
const std::string kAfm =
    "StartCharMetrics 2\r\n"
    "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;\r\n"
    "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;\r\n"
    "EndCharMetrics\r\n";

// A program name and the usage lines it prints when it converts nothing. Each line is expected
// verbatim, including the program name inside it.
struct Usage {
  std::string program;
  std::vector<std::string> lines;
};

// Built once on first call and shared by both usage tests, which pick an entry by its program
// field.
const std::vector<Usage>& usages() {
  static const std::vector<Usage> all = {
      {"pelvaro",
       {"Syntax  : PELVARO filename[.afm] (extension optional)",
        "Purpose : make XyWrite RLS files for non-reencoded fonts (Symbol or Dingbats).",
        "  When all characters remain in the same positions as in the font, use the RLS",
        "  files instead of RLN files made by URSADEL. Produces also substitution data",
        "  like TARNISK for standard font files with reencoding."}},
      {"tarnisk",
       {"Syntax  : TARNISK filename[.afm] (extension optional)",
        "Purpose : make XyWrite PostScript substitution tables from AFM files,",
        " and STX documentation files with decimal position, character literal,",
        " octal representation and PostScript name of the character."}},
      {"molvent",
       {"Syntax : quobrin filename[.afm] (extension optional)",
        "Purpose: make XyWrite Ghostscript/PostScript width table modules (TBL)",
        " for building XyWrite width tables from PostScript font AFM files."}},
      {"brisvaj",
       {"Syntax : brisvaj filename[.enx]", "Purpose: make CP-specific RLN file from a special ENX text file",
        "         with encoding data"}},
      {"fenwopt",
       {"Syntax : fenwopt filename[.dlx]",
        "Purpose: make CP-specific Xy dialog module (COD) from a special DLX text file",
        "         with character number and character name"}},
  };
  return all;
}

// The four lines Tarnisk prints on success. The stem carries its trailing dot, so "times." gives
// "times.sub" and "times.stx", and an empty stem gives the bare names "sub" and "stx".
std::vector<std::string> tarnisk_report(const std::string& input, const std::string& stem) {
  return {"TARNISK - make XyWrite PostScript substitution tables",
          "Input file                     : " + input,
          "Substitution table             : " + stem + "sub",
          "Substitution documentation     : " + stem + "stx"};
}

TEST(FrameTest, UsageTextWhenTheArgumentCountIsWrong) {
  for (const Usage& usage : usages()) {
    // Pelvaro and Tarnisk ignore words after the file name, as InputNamesAndOutputNames shows with
    // "times r s". So only the other three programs get the two-word case.
    const bool one_or_more = usage.program == "pelvaro" || usage.program == "tarnisk";
    // No words at all, and a lone "//switch" word that names no file. Both count as a wrong
    // argument count for every program.
    std::vector<std::vector<std::string>> wrong = {{}, {"//switch"}};
    if (!one_or_more) wrong.push_back({"a.x", "b.x"});
    for (const auto& args : wrong) {
      SCOPED_TRACE(usage.program + " with " + std::to_string(args.size()) + " words");
      ScopedTempDir dir;
      RunResult r = run_program(usage.program, args, {.dir = dir.path()});
      EXPECT_EQ(r.status, 2);  // nothing converted
      EXPECT_EQ(visible(r.out), visible(console(usage.lines)));
      EXPECT_EQ(r.err, "");
      // A usage run creates no file, not even its scratch tables.
      EXPECT_TRUE(list_dir(dir.path()).empty());
    }
  }
}

TEST(FrameTest, UsageTextWhenNoPlainFileMatches) {
  struct Case {
    std::string program, arg;
    // When set, a directory named times.afm is created, so the argument matches something that is
    // not a plain file.
    bool make_dir = false;
  };
  // The cases cover missing names with and without an extension, a directory, an empty argument,
  // and "*.afm", which no file is named and which is not expanded to times.afm.
  const std::vector<Case> cases = {
      {"tarnisk", "missing"},           {"molvent", "missing.afm"}, {"brisvaj", "missing"},
      {"fenwopt", "missing"},           {"tarnisk", "times", true},  {"tarnisk", ""},
      {"tarnisk", "*.afm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " '" + c.arg + "'");
    ScopedTempDir dir;
    if (c.make_dir) mkdir(dir.file("times.afm").c_str(), 0755);
    RunResult r = run_program(c.program, {c.arg}, {.dir = dir.path()});
    EXPECT_EQ(r.status, 2);  // nothing converted
    // Each case's program appears once in usages(), so exactly one comparison runs per case.
    for (const Usage& u : usages()) {
      if (u.program == c.program) {
        EXPECT_EQ(visible(r.out), visible(console(u.lines)));
      }
    }
  }
}

TEST(FrameTest, InputNamesAndOutputNames) {
  struct Case {
    std::string file_on_disk;  // written with the example metrics
    std::vector<std::string> args;
    std::string report_input;  // the input name the report shows
    std::string stem;          // the outputs' name before the extension
  };
  // Worked cases: "TIMES" finds times.afm, because the name is matched without regard to case, the
  // extension is added and the report shows lower case. The stem runs up to the base name's first
  // dot, so "my.font.afm" gives "my.". Directory parts are dropped from the report and the
  // outputs, and "x.afm/times" has no dot, so its stem is empty. An empty argument finds ".afm"
  // through the added extension.
  const std::vector<Case> cases = {
      {"times.afm", {"TIMES"}, "times.afm", "times."},
      {"times.afm", {"times", "r", "s"}, "times.afm", "times."},
      {"times.afm", {"//x", "times.afm", "//y"}, "times.afm", "times."},
      {"times.afm.bak", {"times.afm.bak"}, "times.afm.bak", "times."},
      {"my.font.afm", {"my.font.afm"}, "my.font.afm", "my."},
      {"fonts/times.afm", {"fonts/times.afm"}, "times.afm", "times."},
      {"my.dir/times.afm", {"my.dir/times.afm"}, "times.afm", "times."},
      {"my font.afm", {"my font.afm"}, "my font.afm", "my font."},
      {"x.afm/times", {"x.afm/times"}, "times", ""},
      {"Fonts/TIMES.AFM", {"FONTS/Times"}, "times.afm", "times."},
      {".afm", {""}, ".afm", "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ScopedTempDir dir;
    std::string path = c.file_on_disk;
    // Creates each parent directory outer first. For "fonts/times.afm" the loop makes "fonts",
    // then stops because no slash follows.
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      mkdir(dir.file(path.substr(0, slash)).c_str(), 0755);
    }
    write_file(dir.file(path), kAfm);
    RunResult r = run_program("tarnisk", c.args, {.dir = dir.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(visible(r.out), visible(console(tarnisk_report(c.report_input, c.stem))));
    EXPECT_TRUE(file_exists(dir.file(c.stem + "stx")));
    EXPECT_TRUE(file_exists(dir.file(c.stem + "sub")));
    // Tarnisk writes no RLS file; only Pelvaro adds one.
    EXPECT_FALSE(file_exists(dir.file(c.stem + "rls")));
    // Both scratch tables are removed once the outputs are written.
    EXPECT_FALSE(file_exists(dir.file("afm_data.dbf")));
    EXPECT_FALSE(file_exists(dir.file("tmp_sa1.dbf")));
  }
}

// Stale tables with the scratch names do not stop the run. They are overwritten and removed like
// its own.
TEST(FrameTest, ScratchFilesLeftByAnEarlierRunAreReplaced) {
  ScopedTempDir dir;
  write_file(dir.file("times.afm"), kAfm);
  write_file(dir.file("tmp_sa1.dbf"), "left over");
  write_file(dir.file("afm_data.dbf"), "left over");
  RunResult r = run_program("tarnisk", {"times"}, {.dir = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"times.afm", "times.stx", "times.sub"}));
}

TEST(FrameTest, NoWritableDirectoryEndsWithTheHandlersMessage) {
  // Switching to an unprivileged user needs root, since root could write into the read-only
  // directory anyway.
  if (!can_run_as_nobody()) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  ScopedTempDir dir;
  write_file(dir.file("times.afm"), kAfm);
  chmod(dir.file("times.afm").c_str(), 0644);
  // With mode 0555 the first file the run creates, tmp_sa1.dbf, cannot be made.
  chmod(dir.path().c_str(), 0555);
  RunResult r = run_program("tarnisk", {"times"}, {.dir = dir.path(), .as_nobody = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The handler message is an error line followed by "Called from" lines. Only its start is
  // compared whole, and the CREATE_DB line is compared up to its opening parenthesis.
  const std::string expected_start =
      "\r\nError TABLE/1004  Create error: tmp_sa1.dbf (DOS Error 5)"
      "\r\nCalled from TABLE_CREATE(0)  "
      "\r\nCalled from CREATE_DB(";
  EXPECT_EQ(visible(r.err.substr(0, expected_start.size())), visible(expected_start));
  EXPECT_NE(r.err.find("\r\nCalled from MAIN("), std::string::npos);
  // The message ends with ")  " and no CR LF after the last line.
  EXPECT_EQ(r.err.substr(r.err.size() - 3), ")  ");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"times.afm"});
}

TEST(FrameTest, UnreadableInputReportsAnOpenErrorAndLeavesTheWorkTable) {
  if (!can_run_as_nobody()) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  ScopedTempDir dir;
  // The directory must be writable for the unprivileged user, so the run gets past creating its
  // work table before it opens the input.
  chmod(dir.path().c_str(), 0777);
  write_file(dir.file("times.afm"), kAfm);
  // Mode 0200 lets the owner only write, so the unprivileged user cannot read the input.
  chmod(dir.file("times.afm").c_str(), 0200);
  RunResult r = run_program("tarnisk", {"times"}, {.dir = dir.path(), .as_nobody = true});
  EXPECT_EQ(r.status, 1);
  // An rfind at position 0 that returns 0 means stderr starts with this error line.
  EXPECT_EQ(r.err.rfind("\r\nError FIXTEXT/1001  Open error: times.afm (DOS Error 5)", 0), 0u)
      << visible(r.err);
  // The work table created before the open failed is left in place.
  EXPECT_TRUE(file_exists(dir.file("afm_data.dbf")));
}

// Only a terminal shows the bytes of a name as glyphs: to a file, the report
// and the handler's message go byte for byte, whatever the locale.
const char kNameWithControls[] = "x\x1b]2;xytitle\x07\x1b[41m\x82.afm";

// Runs in the given directory with a UTF-8 locale set, so a locale that could alter bytes is in
// force and the test shows they still pass through unchanged.
RunOptions in_utf8_locale(const std::string& dir) {
  RunOptions options = in_dir(dir);
  options.environment = {"LC_ALL=C.UTF-8"};
  return options;
}

TEST(FrameTest, ReportToAFileHoldsTheBytesOfTheName) {
  ScopedTempDir dir;
  write_file(dir.file(kNameWithControls), kAfm);
  RunResult r = run_program("tarnisk", {kNameWithControls}, in_utf8_locale(dir.path()));
  EXPECT_EQ(r.status, 0);
  // The name has no dot before ".afm", so the stem is everything up to and including that dot,
  // control bytes and all.
  const std::string stem = "x\x1b]2;xytitle\x07\x1b[41m\x82.";
  EXPECT_EQ(visible(r.out), visible(console(tarnisk_report(kNameWithControls, stem))));
}

TEST(FrameTest, HandlersMessageToAFileHoldsTheBytesOfTheName) {
  if (!can_run_as_nobody()) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  ScopedTempDir dir;
  chmod(dir.path().c_str(), 0777);
  write_file(dir.file(kNameWithControls), kAfm);
  chmod(dir.file(kNameWithControls).c_str(), 0200);
  RunOptions options = in_utf8_locale(dir.path());
  options.as_nobody = true;
  RunResult r = run_program("tarnisk", {kNameWithControls}, options);
  EXPECT_EQ(r.status, 1);
  // The first "Called from" line follows the error line directly.
  const std::string expected_start = std::string("\r\nError FIXTEXT/1001  Open error: ") +
                                     kNameWithControls + " (DOS Error 5)\r\nCalled from ";
  EXPECT_EQ(visible(r.err.substr(0, expected_start.size())), visible(expected_start));
}

// In a real terminal the console lines go to the terminal, not to a
// redirected standard output.
TEST(FrameTest, ConsoleLinesGoToTheTerminalNotToStandardOutput) {
  // script(1) gives the program a pseudo-terminal, which this test needs.
  if (system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  ScopedTempDir dir;
  write_file(dir.file("times.afm"), kAfm);
  // script runs tarnisk on a terminal with its standard output redirected to stdout.txt and
  // records the terminal in typescript.txt. The -e flag passes on tarnisk's exit status, and
  // script's own streams are discarded.
  const std::string command = "cd '" + dir.path() + "' && script -qfec \"'" +
                              program_path("tarnisk") + "' times >stdout.txt\" typescript.txt" +
                              " </dev/null >/dev/null 2>&1";
  ASSERT_EQ(system(command.c_str()), 0);
  // An empty stdout.txt shows the report bypassed the redirected standard output.
  EXPECT_EQ(read_file(dir.file("stdout.txt")), "");
  // The terminal turns each LF into CR LF on its way to the screen.
  std::string screen = read_file(dir.file("typescript.txt"));
  // The program's CR LF arrives as CR CR LF. Dropping one CR per match restores its bytes, so the
  // console() text can be found.
  for (std::size_t at; (at = screen.find("\r\r\n")) != std::string::npos;) screen.erase(at, 1);
  EXPECT_NE(screen.find(console(tarnisk_report("times.afm", "times."))), std::string::npos)
      << visible(screen);
}

}  // namespace
}  // namespace xy::test
