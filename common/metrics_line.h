#pragma once
// The two rules on an AFM character metrics line that both AFM converters
// share: which lines are character metrics lines, and where the PostScript
// name stands in one.
#include "common/bytes.h"
#include "common/runtime.h"
#include "common/work_table.h"

namespace xy {

// True when the LINE field value holds "; WX".
bool is_char_metrics_line(BytesView line);

// The PostScript name of a LINE field value (256 bytes, blank padding
// counting): from five characters after the first " ; N" (the fifth character
// when there is none) up to the next " ; "; empty when none follows.
Bytes postscript_name(BytesView line);

// Marks deleted every record whose LINE is no character metrics line, then
// packs: only the character metrics lines remain, in input order.
void keep_char_metrics_lines(WorkTable& table, Site where = Site::current());

}  // namespace xy
