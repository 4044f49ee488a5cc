#pragma once
// Wrapping an exported output in a head and a tail: the export is read back
// whole and written again whole under the same name. A read-back that cannot
// open the file, or a write that cannot create or finish it, goes to the
// standard error handler, so that an output is never lost in silence.
#include <string>

#include "common/bytes.h"
#include "common/runtime.h"

namespace xy {

// The export under `name`, without its end-of-file mark. Open error (Quit,
// Retry, Default); after Default the empty text.
Bytes read_back(Runtime& rt, const std::string& name, Site where = Site::current());

// Writes `text` and one 0x1A to `name`, replacing it. Create error (Quit,
// Retry, Default; after Default nothing is written), Write error (Quit).
void write_output(Runtime& rt, const std::string& name, BytesView text,
                  Site where = Site::current());

}  // namespace xy
