#include "common/frame.h"

#include <memory>
#include <new>

#include "common/command_line.h"
#include "common/console.h"
#include "common/cp437_glyphs.h"
#include "common/input_lookup.h"
#include "common/signals.h"
#include "common/terminal_alert.h"
#include "common/text.h"
#include "common/work_table_creation.h"

namespace xy {
namespace {

// The status of a run that converted nothing: an interrupt while the usage
// text waits for its reader makes it a cancel.
int write_usage(Runtime& rt, const ConverterSettings& settings) {
  try {
    for (const Bytes& line : settings.usage) rt.console_line(line);
  } catch (const RunEnded& ended) {
    return ended.status;
  }
  return kNothingConverted;
}

bool argument_test(const ConverterSettings& settings, std::size_t count) {
  return settings.one_or_more_arguments ? count >= 1 : count == 1;
}

// While a run lasts, its disk refuses to create or empty the input file under
// any name: an output or scratch name that leads to it gets a Create error.
class InputGuard {
 public:
  InputGuard(Disk& disk, const std::string& input) : disk_(disk) { disk_.guard_input(input); }
  ~InputGuard() { disk_.guard_input(""); }
  InputGuard(const InputGuard&) = delete;
  InputGuard& operator=(const InputGuard&) = delete;

 private:
  Disk& disk_;
};

// The run from the work table's creation on, with the input file that the
// file test passed.
void process_input(const ConverterSettings& settings, Run& run, const std::string& file) {
  create_work_table(run.rt, run.table, settings.table, settings.layout);
  run.table.open(settings.table);
  if (settings.import == ImportKind::FixedWidth) {
    run.table.import_fixed(file);
  } else {
    run.table.import_delimited(file);
  }

  run.input = base_name(run.input);
  // The output names: the base name up to and including its first dot, then
  // the extension letters.
  const Bytes stem = substring(run.input, 1, first_position(".", run.input));
  for (const std::string& extension : settings.output_extensions) {
    run.outfiles.push_back(stem + extension);
  }

  settings.process(run, Site::current());
  run.table.close();
  for (const std::string& scratch : settings.scratch_files) run.table.delete_file(scratch);
  if (settings.report) {
    for (const Bytes& line : settings.report(run)) run.rt.console_line(line);
  }
}

// A run that ends early closes its open table with the data written; every
// scratch file stays as it is at that moment.
int end_early(WorkTable& table, int status) {
  table.close_quietly();
  return status;
}

}  // namespace

int convert(const ConverterSettings& settings, const std::vector<Bytes>& arguments, Runtime& rt) {
  RoutineScope scope(rt, "MAIN", Site::current());
  if (!argument_test(settings, arguments.size())) return write_usage(rt, settings);
  Bytes input = lower_case(arguments[0]);
  if (!contains(settings.default_extension, input)) input += settings.default_extension;
  if (!file_test(rt.disk(), input)) return write_usage(rt, settings);

  const std::string file = resolve_case(rt.disk(), input);
  const InputGuard guard(rt.disk(), file);
  WorkTable table(rt);
  Run run{rt, table, input, {}, settings.writes_replace_routine};
  try {
    process_input(settings, run, file);
  } catch (const RunEnded& ended) {
    return end_early(table, ended.status);
  } catch (const std::bad_alloc&) {
    const int status = end_early(table, 1);
    rt.report_lack_of_memory();
    return status;
  }
  return 0;
}

int run_program(const ConverterSettings& settings, int argc, char** argv) {
  occupy_standard_descriptors();
  // Before the console and the alert are opened: they take their glyphs from it.
  use_locale_character_set();
  install_signal_handlers();
  std::unique_ptr<Disk> disk = make_system_disk();
  std::unique_ptr<Output> console = open_console();
  FdOutput error_output(2);
  std::unique_ptr<Alert> alert = open_terminal_alert();
  NoTerminalAlert no_terminal;
  Runtime rt(*disk, *console, error_output, alert ? *alert : no_terminal);
  return convert(settings, arguments_from(argc, argv), rt);
}

}  // namespace xy
