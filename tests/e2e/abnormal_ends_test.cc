// Ways a run can end other than through a table operation's failure: lack of
// memory, an interrupt while the run waits for the system, and a start with
// standard descriptors closed. None of them may end as a success or put the error
// output's text into a file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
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

// Polls until the program waits in a kernel function whose name holds
// `where`; false when it ended, or did not get there in time.
bool waits_in(RunningProgram& program, const std::string& where) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!program.ended() && std::chrono::steady_clock::now() < give_up) {
    if (kernel_wait_of(program.pid()).find(where) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Descriptors that the test keeps open while a run lasts.
class HeldDescriptors {
 public:
  HeldDescriptors() = default;
  HeldDescriptors(const HeldDescriptors&) = delete;
  HeldDescriptors& operator=(const HeldDescriptors&) = delete;
  ~HeldDescriptors() {
    for (int fd : fds_) close(fd);
  }
  int hold(int fd) {
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    return fd;
  }

 private:
  std::vector<int> fds_;
};

// The write end of a pipe that is full, its reader open but never reading.
int full_pipe(HeldDescriptors& held) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return -1;
  }
  held.hold(ends[0]);
  const int writer = held.hold(ends[1]);
  fcntl(writer, F_SETFL, O_NONBLOCK);
  const std::string block(4096, 'x');
  while (write(writer, block.data(), block.size()) > 0) {
  }
  while (write(writer, "x", 1) > 0) {
  }
  fcntl(writer, F_SETFL, 0);  // the run's writes wait
  return writer;
}

// 100,000 lines: an output of them is larger than a pipe holds (64 KiB).
std::string many_lines(const Converter& c) {
  const std::string line = c.line_start + "\r\n";
  std::string text;
  text.reserve(line.size() * 100000);
  for (int i = 0; i < 100000; ++i) text += line;
  return text;
}

// The run stood in its processing routine: the work table stays, written out.
void expect_work_table_written(const Converter& c, const ScopedTempDir& dir) {
  const std::string table = read_file(dir.file(c.scratch[0]));
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table[0], '\x03');
  EXPECT_EQ(table.back(), '\x1A');
}

// A run that waits for the system (an output's reader, room in a pipe) until
// an interrupt ends it as a cancel: where the run stood is written, and the
// files stay as they were at that moment.
TEST(AbnormalEndsTest, InterruptWhileTheRunWaitsIsACancel) {
  using Prepare = std::function<std::vector<std::string>(const Converter&, const ScopedTempDir&,
                                                         RunOptions&, HeldDescriptors&)>;
  using Check = std::function<void(const Converter&, const ScopedTempDir&)>;
  struct Case {
    const char* label;
    std::vector<std::string> programs;  // empty for every converter
    Prepare prepare;                    // fills the directory; returns the arguments
    const char* kernel_wait;
    bool in_routine;  // where the run stands: its processing routine, else MAIN
    Check check;
  };
  // An output that is read back may not be a FIFO: only these programs write
  // a FIFO first, as an output written once.
  const std::vector<std::string> fifo_first = {"pelvaro", "tarnisk", "fenwopt"};
  const std::vector<Case> cases = {
      {"an output that waits to open for a reader", fifo_first,
       [](const Converter& c, const ScopedTempDir& dir, RunOptions&, HeldDescriptors&) {
         write_file(dir.file(c.input), read_fixture(c.input_fixture));
         EXPECT_EQ(mkfifo(dir.file(c.outputs[0]).c_str(), 0644), 0);
         return std::vector<std::string>{c.input};
       },
       "wait_for_partner", true, expect_work_table_written},
      {"an output whose reader does not read", fifo_first,
       [](const Converter& c, const ScopedTempDir& dir, RunOptions&, HeldDescriptors& held) {
         write_file(dir.file(c.input), many_lines(c));
         EXPECT_EQ(mkfifo(dir.file(c.outputs[0]).c_str(), 0644), 0);
         held.hold(open(dir.file(c.outputs[0]).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
         return std::vector<std::string>{c.input};
       },
       "pipe_write", true, expect_work_table_written},
      {"a report to a full pipe", {"pelvaro", "tarnisk", "molvent"},
       [](const Converter& c, const ScopedTempDir& dir, RunOptions& options,
          HeldDescriptors& held) {
         write_file(dir.file(c.input), read_fixture(c.input_fixture));
         options.standard_output = full_pipe(held);
         return std::vector<std::string>{c.input};
       },
       "pipe_write", false,
       [](const Converter& c, const ScopedTempDir& dir) {
         // The report comes after the conversion: the outputs are whole.
         std::vector<std::string> expected = c.outputs;
         expected.push_back(c.input);
         EXPECT_EQ(list_dir(dir.path()), sorted(expected));
         for (const auto& [name, bytes] : whole_outputs(c, read_fixture(c.input_fixture))) {
           EXPECT_EQ(visible(read_file(dir.file(name))), visible(bytes)) << name;
         }
       }},
      {"the usage text to a full pipe", {},
       [](const Converter&, const ScopedTempDir&, RunOptions& options, HeldDescriptors& held) {
         options.standard_output = full_pipe(held);
         return std::vector<std::string>{};
       },
       "pipe_write", false,
       [](const Converter&, const ScopedTempDir& dir) {
         EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{});
       }},
  };
  for (const Case& k : cases) {
    for (const Converter& c : converters()) {
      if (!k.programs.empty() &&
          std::find(k.programs.begin(), k.programs.end(), c.program) == k.programs.end()) {
        continue;
      }
      SCOPED_TRACE(c.program + ": " + k.label);
      ScopedTempDir dir;
      RunOptions options = in_dir(dir.path());
      options.timeout_ms = 120000;
      HeldDescriptors held;
      const std::vector<std::string> args = k.prepare(c, dir, options, held);

      RunningProgram program(c.program, args, options);
      EXPECT_TRUE(waits_in(program, k.kernel_wait)) << "never waited in " << k.kernel_wait;
      program.send(SIGINT);
      RunResult r = program.wait();

      EXPECT_EQ(r.status, 130);
      EXPECT_EQ(r.out, "");
      const std::string line = "\\([1-9][0-9]*\\)  ";
      const std::string where = k.in_routine ? "Cancelled at: " + c.routine + line +
                                                   "\r\nCalled from MAIN" + line
                                             : "Cancelled at: MAIN" + line;
      EXPECT_TRUE(std::regex_match(r.err, std::regex("\r\n" + where))) << visible(r.err);
      k.check(c, dir);
    }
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
