#pragma once
// The frame that every converter runs around its own processing routine:
// argument test, input name, the work table's creation, import, output names,
// processing, closing, deletion of the scratch files and the report.
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/runtime.h"
#include "common/work_table.h"

namespace xy {

enum class ImportKind { FixedWidth, BlankDelimited };

struct Run;

// What the processing routine is handed: the run and its open work table.
using ProcessingRoutine = void (*)(Run& run, Site called_from);

struct ConverterSettings {
  bool one_or_more_arguments = false;  // else exactly one
  std::string default_extension;       // ".afm"
  std::string table;                   // "afm_data"
  Layout layout;
  ImportKind import = ImportKind::FixedWidth;
  std::vector<std::string> output_extensions;  // "stx", "sub", "rls"
  bool writes_replace_routine = false;         // Pelvaro's .rls
  ProcessingRoutine process = nullptr;
  std::vector<std::string> scratch_files;  // deleted at the end, in order
  std::vector<Bytes> usage;                // the usage text, one console line each
  // The report lines after a run; empty for none.
  std::vector<Bytes> (*report)(const Run& run) = nullptr;
};

// What the routines of one run share: the work table and the names.
struct Run {
  Runtime& rt;
  WorkTable& table;
  // The input's name as given, lower-cased and with the default extension;
  // from the naming of the outputs on, without its directory part (the
  // report and Molvent's width table show that form).
  Bytes input;
  // The outputs' names, in the order of the settings' extensions: Pelvaro's
  // and Tarnisk's documentation, substitution table and replace routine;
  // the one output of the others.
  std::vector<Bytes> outfiles;
  bool writes_replace_routine = false;
};

// A failed argument test or file test: nothing was converted.
inline constexpr int kNothingConverted = 2;

// The whole run of a converter, from the arguments (without the program name)
// to the exit status: 0 after a normal end, kNothingConverted after the usage
// text, 1 after Quit or for lack of memory, 130 after an interrupt. The
// routine shows as MAIN in "Called from" lines.
int convert(const ConverterSettings& settings, const std::vector<Bytes>& arguments, Runtime& rt);

// The program's entry: sets up the platform (standard descriptors, console,
// alert, signals), takes the command line, runs the converter and returns the
// exit status.
int run_program(const ConverterSettings& settings, int argc, char** argv);

}  // namespace xy
