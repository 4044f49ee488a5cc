#pragma once
// Running a converter in-process on a fuzz input and the checks that its
// outputs must pass whatever the input. A failed check prints what it found
// and aborts, which the fuzzer records as a crash with the input.
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/frame.h"

namespace xy::fuzz {

struct RunResult {
  int status = 0;
  Bytes error_output;
};

// Runs the whole conversion of `input` (a file of the current directory), as
// the program would with that one argument and no terminal: the console is
// dropped and every alert is answered with Quit.
RunResult run_converter(const ConverterSettings& settings, const std::string& input);

// In a plain writable directory every run ends normally and leaves exactly
// the input and its outputs: no scratch file, nothing else.
void expect_clean_run(const char* program, const RunResult& run,
                      const std::vector<std::string>& expected);

// The bytes of an output that the run must have left.
Bytes output(const std::string& name);

// A blank-delimited export as it stands: empty, or lines each ended by CR LF
// and one 0x1A after the last line end.
void expect_export(const std::string& name, BytesView text);

// A wrapped output: `head`, a body of whole lines (empty or ending in CR LF,
// so that the export's own 0x1A did not stay in front of the tail), `tail`.
void expect_wrapped(const std::string& name, BytesView text, BytesView head, BytesView tail);

// Two outputs that must be the same bytes.
void expect_same(const std::string& name, BytesView text, const std::string& other_name,
                 BytesView other);

// Reports a failed check on an output and aborts.
[[noreturn]] void finding(const std::string& what, const std::string& name, BytesView text);

}  // namespace xy::fuzz
