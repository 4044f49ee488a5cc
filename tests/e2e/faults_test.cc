// Faults around the five programs, each in a fresh directory: inputs that
// cannot be read, outputs and directories that cannot be written, a full disk,
// a file-size limit, two runs at once and an interrupt. Each fault ends the run
// with the handler's message and status 1 (130 after the interrupt), leaves
// the scratch files and the outputs written so far, and a later normal run in
// the same directory replaces all of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/converter_cases.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

// 8 MiB in 256 lines: long enough to read that a test can catch the run
// while it reads, and a work table (over 40 KiB) that a 16 KiB limit cuts.
constexpr int kLargeLines = 256;
constexpr std::size_t kLargeLineLength = 32 * 1024;
constexpr long kLimitBelowTheWorkTable = 16 * 1024;

std::string large_input(const Converter& c) {
  std::string line = c.line_start;
  line.resize(kLargeLineLength - 2, ' ');
  line += "\r\n";
  std::string text;
  text.reserve(line.size() * kLargeLines);
  for (int i = 0; i < kLargeLines; ++i) text += line;
  return text;
}

// A directory that the unprivileged user may write in, holding the input.
void prepare_for_nobody(const ScopedTempDir& dir, const Converter& c, const std::string& input) {
  chmod(dir.path().c_str(), 0777);
  write_file(dir.file(c.input), input);
  chmod(dir.file(c.input).c_str(), 0644);
}

#define SKIP_UNLESS_ROOT() \
  if (!can_run_as_nobody()) GTEST_SKIP() << "needs root to switch to an unprivileged user"

TEST(FaultsTest, UnreadableInput) {
  SKIP_UNLESS_ROOT();
  for (const Converter& c : converters()) {
    SCOPED_TRACE(c.program);
    const std::string input = read_fixture(c.input_fixture);
    ScopedTempDir dir;
    prepare_for_nobody(dir, c, input);
    chmod(dir.file(c.input).c_str(), 0200);

    RunResult r = run_program(c.program, {c.input}, {.dir = dir.path(), .as_nobody = true});
    const std::string import = c.import_driver == "FIXTEXT" ? "IMPORT_FIXED" : "IMPORT_DELIMITED";
    expect_quit(r, "Error " + c.import_driver + "/1001  Open error: " + c.input + " (DOS Error 5)",
                {import, "MAIN"});
    EXPECT_EQ(list_dir(dir.path()), sorted({c.input, c.scratch[0]}));

    chmod(dir.file(c.input).c_str(), 0644);
    expect_later_run_replaces_leftovers(c, dir, whole_outputs(c, input));
  }
}

TEST(FaultsTest, DirectoryWhereNothingCanBeCreated) {
  SKIP_UNLESS_ROOT();
  for (const Converter& c : converters()) {
    SCOPED_TRACE(c.program);
    const std::string input = read_fixture(c.input_fixture);
    ScopedTempDir dir;
    prepare_for_nobody(dir, c, input);
    chmod(dir.path().c_str(), 0555);

    RunResult r = run_program(c.program, {c.input}, {.dir = dir.path(), .as_nobody = true});
    expect_quit(r, "Error TABLE/1004  Create error: tmp_sa1.dbf (DOS Error 5)",
                {"TABLE_CREATE", "CREATE_DB", "MAIN"});
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{c.input});

    chmod(dir.path().c_str(), 0755);
    expect_later_run_replaces_leftovers(c, dir, whole_outputs(c, input));
  }
}

// The outputs before the failing one are whole; the scratch files stay.
std::vector<std::string> left_after_failing_output(const Converter& c, std::size_t failing) {
  std::vector<std::string> names = c.scratch;
  names.push_back(c.input);
  for (std::size_t k = 0; k <= failing; ++k) names.push_back(c.outputs[k]);
  return sorted(names);
}

TEST(FaultsTest, OutputThatExistsReadOnly) {
  SKIP_UNLESS_ROOT();
  const std::string older = "an older output\r\n";
  for (const Converter& c : converters()) {
    const std::string input = read_fixture(c.input_fixture);
    const auto whole = whole_outputs(c, input);
    for (std::size_t k = 0; k < c.outputs.size(); ++k) {
      const std::string& output = c.outputs[k];
      SCOPED_TRACE(c.program + " " + output);
      ScopedTempDir dir;
      prepare_for_nobody(dir, c, input);
      write_file(dir.file(output), older);
      chmod(dir.file(output).c_str(), 0444);

      RunResult r = run_program(c.program, {c.input}, {.dir = dir.path(), .as_nobody = true});
      expect_quit(r, "Error DELIMTEXT/1004  Create error: " + output + " (DOS Error 5)",
                  {"EXPORT_DELIMITED", c.routine, "MAIN"});
      EXPECT_EQ(list_dir(dir.path()), left_after_failing_output(c, k));
      expect_earlier_outputs_whole(dir, c, k, whole);
      EXPECT_EQ(read_file(dir.file(output)), older);

      chmod(dir.file(output).c_str(), 0644);
      expect_later_run_replaces_leftovers(c, dir, whole);
    }
  }
}

// /dev/full stands for a full disk at an output that is written once. An
// output that is read back may not be a device at all (ReadBackOutputsTest);
// a full disk under it is the file size limit below.
TEST(FaultsTest, DiskFullWhileWritingAnOutput) {
  for (const Converter& c : converters()) {
    const std::string input = read_fixture(c.input_fixture);
    const auto whole = whole_outputs(c, input);
    for (std::size_t k = 0; k < c.outputs.size(); ++k) {
      const std::string& output = c.outputs[k];
      if (is_read_back(output)) continue;
      SCOPED_TRACE(c.program + " " + output);
      ScopedTempDir dir;
      write_file(dir.file(c.input), input);
      ASSERT_EQ(symlink("/dev/full", dir.file(output).c_str()), 0);

      RunResult r = run_program(c.program, {c.input}, {.dir = dir.path()});
      expect_quit(r, "Error DELIMTEXT/1011  Write error: " + output + " (DOS Error 112)",
                  {"EXPORT_DELIMITED", c.routine, "MAIN"});
      EXPECT_EQ(list_dir(dir.path()), left_after_failing_output(c, k));
      expect_earlier_outputs_whole(dir, c, k, whole);

      unlink(dir.file(output).c_str());
      expect_later_run_replaces_leftovers(c, dir, whole);
    }
  }
}

// The programs ignore SIGXFSZ, so a write past the limit fails with EFBIG and
// the file keeps what fitted.
TEST(FaultsTest, FileSizeLimitWhileWritingTheWorkTable) {
  for (const Converter& c : converters()) {
    SCOPED_TRACE(c.program);
    const std::string input = large_input(c);
    ScopedTempDir dir;
    write_file(dir.file(c.input), input);

    RunResult r = run_program(c.program, {c.input},
                              {.dir = dir.path(), .file_size_limit = kLimitBelowTheWorkTable});
    expect_quit(r, "Error TABLE/1011  Write error: " + c.scratch[0] + " (DOS Error 112)",
                {"TABLE_WRITE", c.routine, "MAIN"});
    EXPECT_EQ(list_dir(dir.path()), sorted({c.input, c.scratch[0]}));
    struct stat st;
    ASSERT_EQ(stat(dir.file(c.scratch[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kLimitBelowTheWorkTable);

    expect_later_run_replaces_leftovers(c, dir, whole_outputs(c, input));
  }
}

// An empty input gives small scratch files but a replace routine of some
// 300 bytes, so a limit between them hits the write of the routine: within
// its text, or exactly at the end-of-file mark after it.
TEST(FaultsTest, FileSizeLimitWhileWritingAnOutput) {
  for (const char* program : {"pelvaro", "brisvaj"}) {
    const Converter& c = converter(program);
    const auto whole = whole_outputs(c, "");
    const std::size_t last = c.outputs.size() - 1;
    const std::string& output = c.outputs[last];
    const long whole_size = static_cast<long>(whole.at(output).size());
    for (const long limit : {256L, whole_size - 1}) {
      SCOPED_TRACE(c.program + " with a limit of " + std::to_string(limit));
      ASSERT_GT(whole_size, limit);
      ScopedTempDir dir;
      write_file(dir.file(c.input), "");

      RunResult r =
          run_program(c.program, {c.input}, {.dir = dir.path(), .file_size_limit = limit});
      expect_quit(r, "Error FILE/1011  Write error: " + output + " (DOS Error 112)",
                  {"FILE_WRITE", c.routine, "MAIN"});
      std::vector<std::string> left = {c.input, c.scratch[0]};
      left.insert(left.end(), c.outputs.begin(), c.outputs.end());
      EXPECT_EQ(list_dir(dir.path()), sorted(left));
      expect_earlier_outputs_whole(dir, c, last, whole);
      // What fitted, without the end-of-file mark.
      EXPECT_EQ(visible(read_file(dir.file(output))),
                visible(whole.at(output).substr(0, static_cast<std::size_t>(limit))));

      expect_later_run_replaces_leftovers(c, dir, whole);
    }
  }
}

// True while `pid` holds a lock of `mode` ("READ" or "WRITE") on the file at
// `path`, as the kernel lists it. Looking does not touch the lock.
bool holds_lock(pid_t pid, const std::string& path, const std::string& mode) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino);
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::string number, kind, advisory, lock_mode, holder, file;
    words >> number >> kind;
    if (kind == "->") words >> kind;  // a waiter
    words >> advisory >> lock_mode >> holder >> file;
    if (kind == "FLOCK" && lock_mode == mode && holder == std::to_string(pid) &&
        file.size() > inode.size() &&
        file.compare(file.size() - inode.size(), inode.size(), inode) == 0) {
      return true;
    }
  }
  return false;
}

bool locks_visible() { return std::ifstream("/proc/locks").good(); }

// Watches the running program until `state` holds and stops it there, so that
// the state lasts while the test acts; false when the program ended first.
bool stop_in(RunningProgram& program, const std::function<bool()>& state) {
  while (!program.ended()) {
    if (!state()) continue;
    if (!program.stop()) return false;
    if (state()) return true;
    program.resume();
  }
  return false;
}

// A run of a converter on `input` in a fresh directory, stopped in the state
// that `state` (given the run's process id and directory) tells.
struct CaughtRun {
  std::unique_ptr<ScopedTempDir> dir;
  std::unique_ptr<RunningProgram> program;
};

// The states looked for last a few milliseconds at least, but a busy machine
// may keep the test from looking in time; a run that ends first is repeated.
CaughtRun catch_run(const Converter& c, const std::string& input,
                    const std::function<bool(pid_t, const ScopedTempDir&)>& state) {
  constexpr int kAttempts = 5;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    CaughtRun run;
    run.dir = std::make_unique<ScopedTempDir>();
    write_file(run.dir->file(c.input), input);
    run.program = std::make_unique<RunningProgram>(c.program, std::vector<std::string>{c.input},
                                                   RunOptions{.dir = run.dir->path()});
    const pid_t pid = run.program->pid();
    if (stop_in(*run.program, [&] { return state(pid, *run.dir); })) return run;
    run.program->wait();
  }
  ADD_FAILURE() << c.program << " ended each time before it could be caught";
  return {};
}

// The second run fails on the work table that the first holds and ends; the
// first, held still meanwhile so that the overlap does not depend on the
// machine's speed, then ends normally with its outputs whole.
TEST(FaultsTest, TwoRunsAtOnceInOneDirectory) {
  if (!locks_visible()) GTEST_SKIP() << "no /proc/locks";
  for (const Converter& c : converters()) {
    SCOPED_TRACE(c.program);
    const std::string input = large_input(c);
    const auto whole = whole_outputs(c, input);
    const std::string table = c.scratch[0];
    // Past CREATE_DB (its structure file gone) and holding the work table.
    CaughtRun first = catch_run(c, input, [&](pid_t pid, const ScopedTempDir& dir) {
      return holds_lock(pid, dir.file(table), "WRITE") && !file_exists(dir.file("tmp_sa1.dbf"));
    });
    if (!first.program) continue;
    const ScopedTempDir& dir = *first.dir;

    RunResult second = run_program(c.program, {c.input}, {.dir = dir.path()});
    {
      SCOPED_TRACE("second run");
      expect_quit(second, "Error TABLE/1004  Create error: " + table + " (DOS Error 32)",
                  {"TABLE_CREATE", "CREATE_DB", "MAIN"});
    }

    first.program->resume();
    RunResult r = first.program->wait();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(visible(r.err), "");
    // The second run's structure file stays behind, as after any Quit.
    std::vector<std::string> left = {c.input, "tmp_sa1.dbf"};
    left.insert(left.end(), c.outputs.begin(), c.outputs.end());
    EXPECT_EQ(list_dir(dir.path()), sorted(left));
    expect_earlier_outputs_whole(dir, c, c.outputs.size(), whole);

    expect_later_run_replaces_leftovers(c, dir, whole);
  }
}

// An interrupt while the run reads its input (and holds it locked for
// reading): the import stops before its first record, and the run ends at
// once with status 130, leaving the empty work table.
TEST(FaultsTest, InterruptWhileImporting) {
  if (!locks_visible()) GTEST_SKIP() << "no /proc/locks";
  for (const Converter& c : converters()) {
    SCOPED_TRACE(c.program);
    const std::string input = large_input(c);
    CaughtRun run = catch_run(c, input, [&](pid_t pid, const ScopedTempDir& dir) {
      return holds_lock(pid, dir.file(c.input), "READ");
    });
    if (!run.program) continue;
    run.program->send(SIGINT);
    run.program->resume();
    RunResult r = run.program->wait();

    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(std::regex_match(r.err, std::regex("\r\nCancelled at: MAIN\\([1-9][0-9]*\\)  ")))
        << visible(r.err);
    EXPECT_EQ(list_dir(run.dir->path()), sorted({c.input, c.scratch[0]}));

    expect_later_run_replaces_leftovers(c, *run.dir, whole_outputs(c, input));
  }
}

}  // namespace
}  // namespace xy::test
