/*
 * Drives Runtime through the fakes of test::TestRuntime: the console and the error output collect
 * what is written, and the alert records each box it is asked to show and replies from a list of
 * answers. The tests cover the message text, which choices the alert is offered, and what Quit and
 * a cancel write to the error output along with the routine stack. They also check that line ends
 * go through write while message text goes through show. The cancel flag is process-wide, so the
 * fixture clears it after each test.
 */
#include "common/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/os_error.h"
#include "common/signals.h"
#include "tests/support/files.h"
#include "tests/support/test_runtime.h"

namespace xy {
namespace {

using test::visible;

TableError create_error() {
  // Both can_retry and can_default are set, so fail offers all three choices, and the os_code of 5
  // adds the "(DOS Error 5)" line.
  return {"TABLE", 1004, "Create error", "tmp_sa1.dbf", "TABLE_CREATE", 5, true, true};
}

// The suffix that stack_lines puts on each routine: its line in parentheses, then two blanks.
std::string at(const Site& site) { return "(" + std::to_string(site.line()) + ")  "; }

class RuntimeTest : public ::testing::Test {
 protected:
  ~RuntimeTest() override { set_cancel_requested(false); }
  test::TestRuntime t_;
};

TEST_F(RuntimeTest, ConsoleLineStartsWithALineEnd) {
  t_.rt.console_line("Input file                     : times.afm");
  t_.rt.console_line("");
  // Each line starts with CR LF, so the empty second line adds only a line end and nothing follows
  // the last text.
  EXPECT_EQ(t_.console.text, "\r\nInput file                     : times.afm\r\n");
  EXPECT_EQ(t_.error_output.text, "");
}

TEST_F(RuntimeTest, MessageNamesTheFileElseTheOperation) {
  TableError e = create_error();
  EXPECT_EQ(Runtime::message_of(e), "Error TABLE/1004  Create error: tmp_sa1.dbf");
  e = {"WORKAREA", 2001, "Workarea not in use", "", "GO_TOP", 0, false, false};
  EXPECT_EQ(Runtime::message_of(e), "Error WORKAREA/2001  Workarea not in use: GO_TOP");
  e.operation = "";
  // With neither a file nor an operation, no colon is written.
  EXPECT_EQ(Runtime::message_of(e), "Error WORKAREA/2001  Workarea not in use");
}

TEST_F(RuntimeTest, AlertOffersTheChoicesTheErrorAllows) {
  struct Case {
    bool retry, fallback;
    std::vector<Choice> choices;
  };
  const Case cases[] = {
      {true, true, {Choice::Quit, Choice::Retry, Choice::Default}},
      {true, false, {Choice::Quit, Choice::Retry}},
      {false, true, {Choice::Quit, Choice::Default}},
  };
  for (const Case& c : cases) {
    TableError e = create_error();
    e.can_retry = c.retry;
    e.can_default = c.fallback;
    t_.alert.shown.clear();
    // The last allowed choice is never Quit here, so fail returns it rather than ending the run.
    t_.alert.answers = {c.choices.back()};
    EXPECT_EQ(t_.rt.fail(e), c.choices.back());
    ASSERT_EQ(t_.alert.shown.size(), 1u);
    EXPECT_EQ(t_.alert.shown[0].choices, c.choices);
    EXPECT_EQ(t_.alert.shown[0].lines,
              (std::vector<Bytes>{"Error TABLE/1004  Create error: tmp_sa1.dbf", "(DOS Error 5)"}));
  }
  EXPECT_EQ(t_.error_output.text, "");  // only Quit writes
}

TEST_F(RuntimeTest, NoSecondLineWithoutAnOsCode) {
  TableError e = create_error();
  e.os_code = 0;
  t_.alert.answers = {Choice::Default};
  t_.rt.fail(e);
  EXPECT_EQ(t_.alert.shown[0].lines,
            std::vector<Bytes>{"Error TABLE/1004  Create error: tmp_sa1.dbf"});
}

TEST_F(RuntimeTest, QuitWritesTheMessageAndTheActiveRoutines) {
  RoutineScope main(t_.rt, "MAIN", Site::current());
  {
    // A routine that has returned is no longer listed.
    RoutineScope done(t_.rt, "SYNTAX", Site::current());
  }
  // CREATE_DB is innermost, so it is listed at the failing site, while MAIN keeps the line
  // recorded when CREATE_DB was entered.
  const Site create_db_called = Site::current();
  RoutineScope create_db(t_.rt, "CREATE_DB", create_db_called);
  const Site failing = Site::current();
  try {
    t_.rt.fail(create_error(), failing);
    FAIL() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  EXPECT_EQ(t_.error_output.text,
            "\r\nError TABLE/1004  Create error: tmp_sa1.dbf (DOS Error 5)"
            "\r\nCalled from TABLE_CREATE(0)  "
            "\r\nCalled from CREATE_DB" +
                at(failing) + "\r\nCalled from MAIN" + at(create_db_called))
      << visible(t_.error_output.text);
  EXPECT_EQ(t_.console.text, "");
}

TEST_F(RuntimeTest, QuitWithoutOsCodeWritesNoDosError) {
  RoutineScope main(t_.rt, "MAIN", Site::current());
  const Site failing = Site::current();
  TableError e{"WORKAREA", 2001, "Workarea not in use", "", "SKIP", 0, false, false};
  EXPECT_THROW(t_.rt.fail(e, failing), RunEnded);
  EXPECT_EQ(t_.error_output.text,
            "\r\nError WORKAREA/2001  Workarea not in use: SKIP"
            "\r\nCalled from SKIP(0)  "
            "\r\nCalled from MAIN" +
                at(failing));
}

// A file that another program holds is no reason to stay silent: giving up
// quietly would write the outputs of an empty table and end with status 0.
TEST_F(RuntimeTest, AnOpenErrorForAFileHeldElsewhereIsShownLikeAnyOther) {
  t_.alert.answers = {Choice::Default};
  TableError e{"FIXTEXT", 1001, "Open error", "times.afm", "IMPORT_FIXED",
               kDosSharingViolation, true, true};
  EXPECT_EQ(t_.rt.fail(e), Choice::Default);
  ASSERT_EQ(t_.alert.shown.size(), 1u);
  EXPECT_EQ(t_.alert.shown[0].lines,
            (std::vector<Bytes>{"Error FIXTEXT/1001  Open error: times.afm", "(DOS Error 32)"}));
}

TEST_F(RuntimeTest, CancellationWritesWhereTheRunStood) {
  t_.rt.poll_cancel();  // no interrupt yet: nothing happens
  EXPECT_EQ(t_.error_output.text, "");

  const Site analysis_called = Site::current();
  // On an empty stack, enter records no line; the enter of ANALYSIS then sets MAIN's line to
  // analysis_called.
  RoutineScope main(t_.rt, "MAIN", analysis_called);
  RoutineScope analysis(t_.rt, "ANALYSIS", analysis_called);
  set_cancel_requested(true);
  const Site polled = Site::current();
  try {
    t_.rt.poll_cancel(polled);
    FAIL() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 130);
  }
  const Bytes& out = t_.error_output.text;
  // rfind at position 0 tests for a prefix: the innermost routine follows "Cancelled at: " on the
  // first row, with no operation before it.
  EXPECT_EQ(out.rfind("\r\nCancelled at: ANALYSIS" + at(polled), 0), 0u) << visible(out);
  EXPECT_NE(out.find("\r\nCalled from MAIN" + at(analysis_called)), Bytes::npos) << visible(out);
  // Every stack line ends in two blanks, and no CR LF comes after the last one.
  EXPECT_EQ(out.substr(out.size() - 2), "  ");  // nothing after the last line
  EXPECT_TRUE(t_.alert.shown.empty());
}

// Records what went out as bytes (W) and what as text to be shown (S).
class SplitOutput : public Output {
 public:
  void write(BytesView bytes) override { log += "W<" + Bytes(bytes) + ">"; }
  void show(BytesView text) override { log += "S<" + Bytes(text) + ">"; }
  Bytes log;
};

// A terminal shows the text as glyphs; the line ends that begin each line
// must stay line ends.
TEST_F(RuntimeTest, LineEndsAreWrittenAndTextsAreShown) {
  SplitOutput console, error_output;
  Runtime rt(system_disk(), console, error_output, t_.alert);
  rt.console_line("Input file : a\x1b.afm");
  EXPECT_EQ(visible(console.log), visible("W<\r\n>S<Input file : a\x1b.afm>"));

  RoutineScope main(rt, "MAIN", Site::current());
  const Site failing = Site::current();
  TableError e = create_error();
  // A CR LF inside the file name must stay inside the shown text, not reach the terminal as a line
  // end.
  e.file = "a\r\n.afm";
  EXPECT_THROW(rt.fail(e, failing), RunEnded);
  EXPECT_EQ(visible(error_output.log),
            visible("W<\r\n>S<Error TABLE/1004  Create error: a\r\n.afm (DOS Error 5)>"
                    "W<\r\n>S<Called from TABLE_CREATE(0)  >"
                    "W<\r\n>S<Called from MAIN" + at(failing) + ">"));

  error_output.log.clear();
  set_cancel_requested(true);
  EXPECT_THROW(rt.poll_cancel(failing), RunEnded);
  // MAIN is the only routine on the stack, so it takes the line of the polled site.
  EXPECT_EQ(visible(error_output.log), visible("W<\r\n>S<Cancelled at: MAIN" + at(failing) + ">"));
}

}  // namespace
}  // namespace xy
