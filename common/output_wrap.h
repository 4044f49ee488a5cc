#pragma once
// Wrapping an exported output in a head and a tail: the export is read back
// whole and written again whole, through the file that the export holds, so
// that nobody can read or change the output between the two. A read-back
// that cannot open the file, or a write that cannot create or finish it, goes
// to the standard error handler, so that an output is never lost in silence.
#include "common/bytes.h"
#include "common/output_file.h"
#include "common/runtime.h"

namespace xy {

// The export, without its end-of-file mark: every byte that the export wrote,
// or a failure. Where the export gave up on creating it, the file of that
// name is opened, a plain file only. Open error, also for a failing read and
// for a file that does not hold what the export wrote (DOS Error 30)
// (Quit, Retry, Default); after Default the empty text.
Bytes read_back(Runtime& rt, const OutputFile& output, Site where = Site::current());

// Writes `text` and one 0x1A in place of the export, then lets go of the
// output. Where the export gave up on creating it, the file of that name is
// created. Create error (Quit, Retry, Default; after Default nothing is
// written), Write error (Quit).
void write_output(Runtime& rt, OutputFile& output, BytesView text,
                  Site where = Site::current());

}  // namespace xy
