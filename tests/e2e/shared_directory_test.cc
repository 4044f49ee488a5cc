// All five programs at once in one directory, round after round, as a user
// might start them from several sessions. They share the fixed names of their
// scratch files, so some of them meet a scratch file that another holds; such
// a run must fail visibly, and every other run must end as it would alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

struct ProgramRun {
  std::string program;
  std::string input;                 // its name in the directory
  std::string contents;              // what it holds
  std::vector<std::string> outputs;  // what a run on its own writes
  // Its scratch files: the only files it may find held by another run, and
  // what it may leave when it fails.
  std::vector<std::string> scratch;
};

std::string afm_lines(int first, int count, int width) {
  std::vector<std::string> lines;
  for (int c = first; c < first + count; ++c) {
    lines.push_back("C " + std::to_string(c) + " ; WX " + std::to_string(width + c % 7) +
                    " ; N glyph" + std::to_string(c) + " ;");
  }
  return crlf_lines(lines);
}

std::string dlx_lines(int first, int count) {
  std::vector<std::string> lines;
  for (int c = first; c < first + count; ++c) {
    std::string number = std::to_string(c);
    number.insert(0, 3 - std::min<std::size_t>(3, number.size()), '0');
    lines.push_back(number + " glyph" + std::to_string(c));
  }
  return crlf_lines(lines);
}

std::string enx_lines(int first, int count) {
  std::vector<std::string> lines;
  for (int c = first; c < first + count; ++c) {
    lines.push_back("glyph" + std::to_string(c) + " " + std::to_string(c));
  }
  return crlf_lines(lines);
}

// Six runs of the five programs, two of them Fenwopt. No two share an input
// or an output name; inputs of some hundred lines keep each run busy long
// enough for the others to come in between.
std::vector<ProgramRun> runs() {
  const std::vector<std::string> afm_scratch = {"tmp_sa1.dbf", "afm_data.dbf"};
  return {
      {"tarnisk", "c.afm", afm_lines(32, 200, 500), {"c.stx", "c.sub"}, afm_scratch},
      {"molvent",
       "b.afm",
       afm_lines(40, 200, 600),
       {"b.tbl"},
       {"tmp_sa1.dbf", "afm_data.dbf", "width_or.ntx"}},
      {"fenwopt", "b.dlx", dlx_lines(32, 200), {"b.cod"}, {"tmp_sa1.dbf", "dlx_data.dbf"}},
      {"brisvaj", "b.enx", enx_lines(32, 200), {"b.rln"}, {"tmp_sa1.dbf", "enx_data.dbf"}},
      {"pelvaro", "a.afm", afm_lines(48, 200, 400), {"a.stx", "a.sub", "a.rls"}, afm_scratch},
      {"fenwopt", "a.dlx", dlx_lines(60, 150), {"a.cod"}, {"tmp_sa1.dbf", "dlx_data.dbf"}},
  };
}

struct Expected {
  RunResult result;                            // report on standard output
  std::map<std::string, std::string> outputs;  // by name
};

// A run on its own in a clean directory.
Expected run_alone(const ProgramRun& run) {
  ScopedTempDir dir(memory_temp_root());
  write_file(dir.file(run.input), run.contents);
  Expected e;
  e.result = run_program(run.program, {run.input}, in_dir(dir.path()));
  EXPECT_EQ(e.result.status, 0) << run.program << ": " << visible(e.result.err);
  std::vector<std::string> files = run.outputs;
  files.push_back(run.input);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(list_dir(dir.path()), files) << run.program;
  for (const std::string& name : run.outputs) {
    e.outputs[name] = file_exists(dir.file(name)) ? read_file(dir.file(name)) : "<missing>";
  }
  return e;
}

// The handler's message for a scratch file that another run holds.
const std::regex kHeldByAnother(
    R"(^\r\nError [A-Z]+/[0-9]+  [A-Za-z ]+: (\S+) \(DOS Error 32\)\r\nCalled from )");

constexpr int kRounds = 60;
// Under a wrapper (valgrind) a run takes a second or more.
constexpr int kWrappedRounds = 3;
// A slow machine stops earlier, after this long.
constexpr auto kTimeBudget = std::chrono::seconds(15);

TEST(SharedDirectoryTest, EachRunEndsAsAloneOrFailsVisibly) {
  const std::vector<ProgramRun> all = runs();
  std::vector<Expected> expected;
  for (const ProgramRun& run : all) expected.push_back(run_alone(run));
  ASSERT_FALSE(HasFailure());

  const int rounds = std::getenv("XY_TEST_WRAPPER") ? kWrappedRounds : kRounds;
  const auto deadline = std::chrono::steady_clock::now() + kTimeBudget;
  int rounds_done = 0;
  int failed_runs = 0;
  for (int round = 0; round < rounds && !HasFailure(); ++round) {
    if (round > 0 && std::chrono::steady_clock::now() > deadline) break;
    SCOPED_TRACE("round " + std::to_string(round));
    ScopedTempDir dir(memory_temp_root());
    for (const ProgramRun& run : all) write_file(dir.file(run.input), run.contents);

    std::vector<std::unique_ptr<RunningProgram>> started;
    for (const ProgramRun& run : all) {
      started.push_back(std::make_unique<RunningProgram>(run.program, std::vector{run.input},
                                                         in_dir(dir.path())));
    }
    std::vector<RunResult> results;
    for (auto& program : started) results.push_back(program->wait());

    std::set<std::string> may_be_left;
    for (std::size_t k = 0; k < all.size(); ++k) {
      const ProgramRun& run = all[k];
      const RunResult& r = results[k];
      SCOPED_TRACE(run.program + " " + run.input);
      if (r.status == 0) {
        EXPECT_EQ(visible(r.err), "");
        EXPECT_EQ(visible(r.out), visible(expected[k].result.out));
        for (const auto& [name, bytes] : expected[k].outputs) {
          const std::string path = dir.file(name);
          EXPECT_EQ(visible(file_exists(path) ? read_file(path) : "<missing>"), visible(bytes))
              << name;
        }
        continue;
      }
      ++failed_runs;
      may_be_left.insert(run.scratch.begin(), run.scratch.end());
      EXPECT_EQ(r.status, 1);
      std::smatch m;
      if (!std::regex_search(r.err, m, kHeldByAnother)) {
        ADD_FAILURE() << "status " << r.status << ", error output " << visible(r.err);
      } else {
        EXPECT_TRUE(std::find(run.scratch.begin(), run.scratch.end(), m[1]) != run.scratch.end())
            << "failed on " << m[1] << ", which is none of its scratch files";
      }
    }
    // Inputs as they were and outputs, and the scratch files of the runs
    // that failed.
    for (const ProgramRun& run : all) {
      EXPECT_EQ(read_file(dir.file(run.input)), run.contents) << run.input;
      may_be_left.insert(run.input);
      may_be_left.insert(run.outputs.begin(), run.outputs.end());
    }
    for (const std::string& name : list_dir(dir.path())) {
      EXPECT_TRUE(may_be_left.count(name)) << name << " left behind";
    }
    ++rounds_done;
  }
  std::printf("[          ] %d rounds of %zu runs, %d failed visibly\n", rounds_done, all.size(),
              failed_runs);
}

}  // namespace
}  // namespace xy::test
