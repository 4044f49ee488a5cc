#include "afmsubst/metrics_line.h"

#include "common/text.h"

namespace xy {

bool is_char_metrics_line(BytesView LINE) { return contains("; WX", LINE); }

Bytes postscript_name(BytesView LINE) {
  // Five on from " ; N" skips the marker and the blank after it. Without the
  // marker the position is 0 and the name starts at the fifth character.
  const Bytes CHR_NAME = substring(LINE, first_position(" ; N", LINE) + 5);
  // The blank padding of LINE supplies the closing " ; " of a line that ends
  // in " ;"; with none at all the count is -1 and the name empty.
  return substring(CHR_NAME, 1, first_position(" ; ", CHR_NAME) - 1);
}

void keep_char_metrics_lines(WorkTable& table, Site where) {
  table.for_each([&] { table.mark_deleted(where); },
                 [&] { return !is_char_metrics_line(table.field_view("LINE")); }, where);
  table.pack(where);
}

}  // namespace xy
