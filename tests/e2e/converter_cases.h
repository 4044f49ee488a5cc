#pragma once
// The five programs as the end-to-end fault tests see them: a small input of
// each, the names of what a run writes, and the shape of the error output
// after Quit.
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {

struct Converter {
  std::string program;
  std::string input;                 // the input's name in the run's directory
  std::string input_fixture;         // what it holds in the small cases
  std::vector<std::string> outputs;  // in the order the run writes them
  std::vector<std::string> scratch;  // the work table first
  std::string import_driver;
  std::string routine;     // the processing routine
  std::string line_start;  // begins each line of a large input
};

const std::vector<Converter>& converters();
const Converter& converter(const std::string& program);

std::vector<std::string> sorted(std::vector<std::string> names);

// Each output of a normal run in a clean directory: what a whole output holds.
std::map<std::string, std::string> whole_outputs(const Converter& c, const std::string& input);

// True for an output that gets a head and a tail: the run reads it back and
// writes it again, so it must be a plain file.
bool is_read_back(const std::string& output);

// The outputs that the run writes before its output number `before` are whole.
void expect_earlier_outputs_whole(const ScopedTempDir& dir, const Converter& c,
                                  std::size_t before,
                                  const std::map<std::string, std::string>& whole);

// The run ended through Quit: status 1, no report, the handler's message and
// then one "Called from" line per active routine, from the failing operation
// out to MAIN (operations of the platform have line 0).
void expect_quit(const RunResult& r, const std::string& message,
                 const std::vector<std::string>& routines);

// After the fault is gone, a normal run in the same directory (as root)
// writes every output whole and leaves nothing else behind.
void expect_later_run_replaces_leftovers(const Converter& c, const ScopedTempDir& dir,
                                         const std::map<std::string, std::string>& whole);

}  // namespace xy::test
