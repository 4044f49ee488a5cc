#include "afmsubst/replace_routine.h"

#include <string>

#include "afmsubst/escapes.h"
#include "common/output_wrap.h"
#include "common/replace_blocks.h"
#include "common/text.h"
#include "common/work_table.h"

namespace xy {

namespace {

// XyWrite's command frame around the "cia" (change invisible all) command.
constexpr BytesView kCommandOpen = "\xFF\x82\xAB";
constexpr BytesView kCommandClose = "\xFF\x82\x7F";

// The replace line of one record: the framed name, the literal as the
// replacement, the separators and the closing ";*;".
Bytes replace_line(BytesView name, BytesView literal) {
  Bytes line(kCommandOpen);
  line += "cia \\$";
  line += right_trim(name);
  // A blank literal trims to nothing, which the escape turns into "$\ \".
  line += escape_replacement_codes("$\\" + right_trim(literal) + "\\");
  line += kCommandClose;
  line += ";*;";
  return line;
}

// Turns every record into its replace line. The literal is cut out of the
// substitution entry first, because the line is made from it alone.
void make_replace_lines(WorkTable& table) {
  table.go_top();
  while (!table.eof()) {
    table.on_current([&] { table.store("SUBSTI", substring(table.field_view("SUBSTI"), 1, 1)); });
    table.on_current([&] {
      table.store("NAME", replace_line(table.field_view("NAME"), table.field_view("SUBSTI")));
    });
    // Only the backslash character's line holds "\ \\" (or a name that does);
    // it gets the bar as its separator.
    table.on_current(
        [&] { table.store("NAME", bar_separated_backslash_line(table.field_view("NAME"))); },
        [&] { return contains("\\ \\\\", table.field_view("NAME")); });
    table.skip(1);
  }
}

}  // namespace

void write_replace_routine(Run& run) {
  WorkTable& table = run.table;
  const std::string& routine_file = run.outfiles.at(2);

  make_replace_lines(table);
  // Records of codes up to 0 are still marked and give no line.
  OutputFile exported = table.export_to_wrap(routine_file, {"NAME"});

  const Bytes replace_lines = read_back(run.rt, exported);
  write_output(run.rt, exported,
               concat({kStartBlock, kLineEnd, replace_lines, kTailOpeningLine, kLineEnd, kMergeLoop,
                       kEndBlock}));
}

}  // namespace xy
