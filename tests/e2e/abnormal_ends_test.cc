// Ways a run can end other than through a table operation's failure: lack of
// memory, an interrupt while an opening waits, and a start with standard
// descriptors closed. None of them may end as a success or put the error
// output's text into a file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/converter_cases.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

bool under_wrapper() { return std::getenv("XY_TEST_WRAPPER") != nullptr; }

// A line of 300 MB without a line end, as a sparse file: it takes no room on
// the disk, but more memory than the limit below allows.
constexpr long kHugeLine = 300L << 20;
constexpr long kMemoryLimit = 200L << 20;

TEST(AbnormalEndsTest, LackOfMemoryEndsAsQuitDoes) {
#ifdef XY_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
  if (under_wrapper()) GTEST_SKIP() << "a wrapper needs more address space than the limit";
  for (const Converter& c : converters()) {
    SCOPED_TRACE(c.program);
    ScopedTempDir dir;
    write_file(dir.file(c.input), "");
    ASSERT_EQ(truncate(dir.file(c.input).c_str(), kHugeLine), 0);

    RunResult r = run_program(c.program, {c.input},
                              {.dir = dir.path(), .memory_limit = kMemoryLimit});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(visible(r.err), visible("\r\nNot enough memory (DOS Error 8)"));
    // As after Quit: the work table stays, written out as it stood.
    EXPECT_EQ(list_dir(dir.path()), sorted({c.input, c.scratch[0]}));
    const std::string table = read_file(dir.file(c.scratch[0]));
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table[0], '\x03');
    EXPECT_EQ(table.back(), '\x1A');
  }
}

// True once the process waits in the opening of a FIFO for a reader.
bool waits_for_fifo_reader(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  std::getline(wchan, where);
  return where == "wait_for_partner";
}

TEST(AbnormalEndsTest, InterruptWhileAnOutputWaitsToOpenIsACancel) {
  for (const Converter& c : converters()) {
    SCOPED_TRACE(c.program);
    ScopedTempDir dir;
    write_file(dir.file(c.input), read_fixture(c.input_fixture));
    ASSERT_EQ(mkfifo(dir.file(c.outputs[0]).c_str(), 0644), 0);

    RunningProgram program(c.program, {c.input}, in_dir(dir.path()));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!waits_for_fifo_reader(program.pid()) && !program.ended() &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    program.send(SIGINT);
    RunResult r = program.wait();

    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("\r\nCancelled at: " + c.routine +
                          "\\([1-9][0-9]*\\)  \r\nCalled from MAIN\\([1-9][0-9]*\\)  ")))
        << visible(r.err);
  }
}

// A table that takes the place of a closed error output would get the
// handler's text written into it; /dev/null takes that place instead.
TEST(AbnormalEndsTest, ClosedStandardDescriptorsTakeNoFile) {
  const Converter& c = converter("tarnisk");
  const std::string input = read_fixture(c.input_fixture);
  const auto whole = whole_outputs(c, input);
  const std::vector<std::vector<int>> closings = {{2}, {1}, {0}, {0, 1, 2}};
  for (const std::vector<int>& closed : closings) {
    SCOPED_TRACE("closed:" + testing::PrintToString(closed));
    {
      SCOPED_TRACE("normal run");
      ScopedTempDir dir;
      write_file(dir.file(c.input), input);
      RunResult r = run_program(c.program, {c.input},
                                {.dir = dir.path(), .closed_descriptors = closed});
      EXPECT_EQ(r.status, 0);
      std::vector<std::string> expected = c.outputs;
      expected.push_back(c.input);
      EXPECT_EQ(list_dir(dir.path()), sorted(expected));
      for (const auto& [name, bytes] : whole) {
        EXPECT_EQ(visible(read_file(dir.file(name))), visible(bytes)) << name;
      }
    }
    {
      SCOPED_TRACE("run that fails at its first output");
      ScopedTempDir dir;
      write_file(dir.file(c.input), input);
      ASSERT_EQ(symlink("/dev/full", dir.file(c.outputs[0]).c_str()), 0);
      RunResult r = run_program(c.program, {c.input},
                                {.dir = dir.path(), .closed_descriptors = closed});
      EXPECT_EQ(r.status, 1);
      const std::string table = read_file(dir.file(c.scratch[0]));
      EXPECT_EQ(table.find("Error"), std::string::npos) << visible(table);
      EXPECT_EQ(table.find("Called from"), std::string::npos) << visible(table);
      EXPECT_EQ(table.back(), '\x1A');
    }
  }
}

}  // namespace
}  // namespace xy::test
