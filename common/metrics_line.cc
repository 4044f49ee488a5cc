#include "common/metrics_line.h"

#include "common/text.h"

namespace xy {

bool is_char_metrics_line(BytesView line) { return contains("; WX", line); }

Bytes postscript_name(BytesView line) {
  // Five on from " ; N" skips the marker and the blank after it. Without the
  // marker the position is 0 and the name starts at the fifth character.
  const Bytes from_name = substring(line, first_position(" ; N", line) + 5);
  // The field's blank padding supplies the closing " ; " of a line that ends
  // in " ;"; with none at all the count is -1 and the name empty.
  return substring(from_name, 1, first_position(" ; ", from_name) - 1);
}

void keep_char_metrics_lines(WorkTable& table, Site where) {
  table.for_each([&] { table.mark_deleted(where); },
                 [&] { return !is_char_metrics_line(table.field_view("LINE")); }, where);
  table.pack(where);
}

}  // namespace xy
