#include "dialogmod/dialog_module.h"

#include "common/number.h"
#include "common/text.h"
#include "common/work_table.h"

namespace xy {

// Each dialog line: the character, a colon and the name text, with the number
// mark "#" and the three number bytes of the DLX line at column 48.
void write_dialog_module(Run& run, Site called_from) {
  RoutineScope scope(run.rt, "MAKE_COD", called_from);
  WorkTable& table = run.table;
  const Bytes& module_file = run.outfiles.at(0);

  table.open("dlx_data");

  // The number text is the first three bytes; the 4-byte field pads it with
  // one blank, which the mark below carries along and the export trims.
  table.for_each([&] { table.store("CHRNO", substring(table.field_view("INPUT"), 1, 3)); });

  // A blank character (32, 288, ...) is trimmed away, so the colon moves to
  // column 1 and the name one column to the left.
  table.for_each([&] {
    Bytes character = code_character(number_from_text(table.field_view("CHRNO")));
    table.store("OUTPUT", right_trim(character) + ":" + substring(table.field_view("INPUT"), 4));
  });

  // Five bytes take the place of four; the store cuts the 81 bytes to 80.
  table.for_each([&] {
    table.store("OUTPUT", insert(table.field_view("OUTPUT"), 48, 4, "#" + table.field("CHRNO")));
  });

  table.export_delimited(module_file, {"OUTPUT"});
}

}  // namespace xy
