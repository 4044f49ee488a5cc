#pragma once
// The frame that every converter runs around its own processing routine:
// argument test, input name, CREATE_DB, import, output names, processing,
// closing, deletion of the scratch files and the report.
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
  bool writes_replace_routine = false;         // also the .rls (Pelvaro)
  ProcessingRoutine process = nullptr;
  std::vector<std::string> scratch_files;  // deleted at the end, in order
  std::vector<Bytes> usage;                // the usage text, one console line each
  // The report lines after a run; empty for none.
  std::vector<Bytes> (*report)(const Run& run) = nullptr;
};

// The run variables of MAIN and the work table, visible to the routines it calls.
struct Run {
  Runtime& rt;
  WorkTable& table;
  Bytes input;                  // AFM_FILE, ENX_FILE or DLX_FILE
  std::vector<Bytes> outfiles;  // OUTFILE1..3, or OUTFILE alone
  bool writes_replace_routine = false;  // Pelvaro's .rls
};

// MAIN of a converter: the whole run from the arguments (without the program
// name) to the exit status.
int MAIN(const ConverterSettings& settings, const std::vector<Bytes>& arguments, Runtime& rt);

// The program's entry: sets up the platform (console, alert, signals), takes
// the command line, runs MAIN and returns the exit status.
int run_program(const ConverterSettings& settings, int argc, char** argv);

}  // namespace xy
