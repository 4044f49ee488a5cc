#include "common/frame.h"

#include <memory>

#include "common/command_line.h"
#include "common/console.h"
#include "common/cp437_glyphs.h"
#include "common/create_db.h"
#include "common/file_test.h"
#include "common/signals.h"
#include "common/terminal_alert.h"
#include "common/text.h"

namespace xy {
namespace {

void SYNTAX(Runtime& rt, const ConverterSettings& settings) {
  for (const Bytes& line : settings.usage) rt.console_line(line);
}

bool argument_test(const ConverterSettings& settings, std::size_t count) {
  return settings.one_or_more_arguments ? count >= 1 : count == 1;
}

// The run from CREATE_DB on, with the input name that the file test passed.
void process_input(const ConverterSettings& settings, Run& run) {
  CREATE_DB(run.rt, run.table, settings.table, settings.layout);
  run.table.open(settings.table);
  const std::string file = resolve_case(run.rt.disk(), run.input);
  if (settings.import == ImportKind::FixedWidth) {
    run.table.import_fixed(file);
  } else {
    run.table.import_delimited(file);
  }

  run.input = FILEBASE(run.input);
  // The output names: the base name up to and including its first dot, then
  // the extension letters.
  const Bytes stem = substring(run.input, 1, first_position(".", run.input));
  for (const std::string& extension : settings.output_extensions) {
    run.outfiles.push_back(stem + extension);
  }

  settings.process(run, Site::current());
  run.table.close_all();
  for (const std::string& scratch : settings.scratch_files) run.rt.disk().remove(scratch);
  if (settings.report) {
    for (const Bytes& line : settings.report(run)) run.rt.console_line(line);
  }
}

}  // namespace

int MAIN(const ConverterSettings& settings, const std::vector<Bytes>& arguments, Runtime& rt) {
  RoutineScope scope(rt, "MAIN", Site::current());
  if (!argument_test(settings, arguments.size())) {
    SYNTAX(rt, settings);
    return 0;
  }
  WorkTable table(rt);
  Run run{rt, table, lower_case(arguments[0]), {}, settings.st_rls == 1};
  if (!contains(settings.default_extension, run.input)) run.input += settings.default_extension;
  if (!file_test(rt.disk(), run.input)) {
    SYNTAX(rt, settings);
    return 0;
  }

  rt.on_end([&table] { table.close_quietly(); });
  try {
    process_input(settings, run);
  } catch (const RunEnded& ended) {
    rt.close_tables_after_end();
    rt.on_end(nullptr);
    return ended.status;
  }
  rt.on_end(nullptr);
  return 0;
}

int run_program(const ConverterSettings& settings, int argc, char** argv) {
  // Before the console and the alert are opened: they take their glyphs from it.
  use_locale_character_set();
  install_signal_handlers();
  std::unique_ptr<Output> console = open_console();
  FdOutput error_output(2);
  std::unique_ptr<Alert> alert = open_terminal_alert();
  NoTerminalAlert no_terminal;
  Runtime rt(system_disk(), *console, error_output, alert ? *alert : no_terminal);
  return MAIN(settings, arguments_from(argc, argv), rt);
}

}  // namespace xy
