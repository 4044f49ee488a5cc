#pragma once
// The last phase of Pelvaro's processing: every record of the work table
// becomes a XyWrite replace line for its character, and the lines are written
// to the .rls between the fixed blocks of a replace routine.
#include "common/frame.h"

namespace xy {

// Rewrites SUBSTI and NAME of every record, marked or not, exports NAME of the
// unmarked ones to the third output (the .rls) and wraps the export in the
// routine's blocks.
void write_replace_routine(Run& run);

}  // namespace xy
