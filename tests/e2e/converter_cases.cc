/*
 * Holds the table of converter cases and the helpers that the end-to-end tests share. converters()
 * builds the list once in a function-local static and hands out references to it, and converter()
 * finds one case by program name. whole_outputs() runs a program in a clean directory to get
 * reference bytes for each output. expect_earlier_outputs_whole() and
 * expect_later_run_replaces_leftovers() compare against those bytes, and expect_quit() checks the
 * error text of a run ended through Quit.
 */
#include "tests/e2e/converter_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "tests/support/files.h"

namespace xy::test {

const std::vector<Converter>& converters() {
  // Built on the first call only. Each entry follows the Converter field order: program, input,
  // fixture, outputs, scratch, import driver, routine and line start.
  static const std::vector<Converter> all = {
      {"pelvaro", "example.afm", "tarnisk/example.afm",
       {"example.stx", "example.sub", "example.rls"}, {"afm_data.dbf"}, "FIXTEXT", "ANALYSIS",
       "C 65 ; WX 722 ; N A ;"},
      {"tarnisk", "example.afm", "tarnisk/example.afm", {"example.stx", "example.sub"},
       {"afm_data.dbf"}, "FIXTEXT", "ANALYSIS", "C 65 ; WX 722 ; N A ;"},
      {"molvent", "times.afm", "molvent/times.afm", {"times.tbl"},
       {"afm_data.dbf", "width_or.ntx"}, "FIXTEXT", "ANALYSIS", "C 65 ; WX 722 ; N A ;"},
      {"brisvaj", "two_lines.enx", "brisvaj/two_lines.enx", {"two_lines.rln"},
       {"enx_data.dbf"}, "DELIMTEXT", "MAKE_RLN", "Adieresis 142"},
      {"fenwopt", "cp850.dlx", "fenwopt/cp850.dlx", {"cp850.cod"}, {"dlx_data.dbf"}, "FIXTEXT",
       "MAKE_COD", "065 A"},
  };
  return all;
}

const Converter& converter(const std::string& program) {
  for (const Converter& c : converters()) {
    if (c.program == program) return c;
  }
  // An unknown name throws with the name as its message, so a mistyped program fails the test
  // instead of picking some case.
  throw std::invalid_argument(program);
}

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> whole_outputs(const Converter& c, const std::string& input) {
  ScopedTempDir clean;
  write_file(clean.file(c.input), input);
  RunResult r = run_program(c.program, {c.input}, {.dir = clean.path()});
  // A failed clean run is only reported and still yields a map. An absent output is recorded as
  // "<missing>", so later comparisons show it rather than throw.
  EXPECT_EQ(r.status, 0) << "clean run: " << visible(r.err);
  std::map<std::string, std::string> outputs;
  for (const std::string& name : c.outputs) {
    outputs[name] = file_exists(clean.file(name)) ? read_file(clean.file(name)) : "<missing>";
  }
  return outputs;
}

bool is_read_back(const std::string& output) {
  for (const char* extension : {".sub", ".rls", ".tbl", ".rln"}) {
    // The size check needs at least one byte before the extension. For "example.sub" (size 11) the
    // comparison starts at index 7.
    if (output.size() > 4 && output.compare(output.size() - 4, 4, extension) == 0) return true;
  }
  return false;
}

void expect_earlier_outputs_whole(const ScopedTempDir& dir, const Converter& c,
                                  std::size_t before,
                                  const std::map<std::string, std::string>& whole) {
  // `before` must not exceed outputs.size(), since c.outputs[k] is indexed without a check.
  for (std::size_t k = 0; k < before; ++k) {
    const std::string& name = c.outputs[k];
    EXPECT_EQ(visible(read_file(dir.file(name))), visible(whole.at(name))) << name;
  }
}

void expect_quit(const RunResult& r, const std::string& message,
                 const std::vector<std::string>& routines) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  std::string expected = "\r\n" + message;
  for (std::size_t i = 0; i < routines.size(); ++i) {
    // Routines {"EXPORT_DELIMITED", "MAIN"} give "Called from EXPORT_DELIMITED(0)  " and then
    // "Called from MAIN(#)  ".
    expected += "\r\nCalled from " + routines[i] + (i == 0 ? "(0)  " : "(#)  ");
  }
  // Line numbers of the converters' routines are whatever the code has.
  const std::string err = std::regex_replace(r.err, std::regex(R"(\(([1-9][0-9]*)\)  )"), "(#)  ");
  EXPECT_EQ(visible(err), visible(expected));
}

void expect_later_run_replaces_leftovers(const Converter& c, const ScopedTempDir& dir,
                                         const std::map<std::string, std::string>& whole) {
  SCOPED_TRACE("later normal run");
  RunResult r = run_program(c.program, {c.input}, {.dir = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(visible(r.err), "");
  std::vector<std::string> expected = c.outputs;
  expected.push_back(c.input);
  // Exactly the outputs plus the input must remain, so the fault's scratch files must be gone.
  EXPECT_EQ(list_dir(dir.path()), sorted(expected));
  for (const auto& [name, bytes] : whole) {
    EXPECT_EQ(visible(read_file(dir.file(name))), visible(bytes)) << name;
  }
}

}  // namespace xy::test
