#pragma once
// The processing routine of the encoding-vector converter: turns the ENX
// lines in the work table into a code-page replace routine (.rln), one replace
// line per ENX line between the fixed blocks of a replace routine.
#include "common/frame.h"
#include "common/runtime.h"

namespace xy {

// Reads the work table enx_data filled by the import and writes the file
// named by the run's one output name. Leaves the work table open; prints
// nothing. Shows itself as MAKE_RLN in "Called from" and "Cancelled at" lines.
void write_encoding_routine(Run& run, Site called_from);

}  // namespace xy
