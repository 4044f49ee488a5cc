#pragma once
// Fenwopt's processing routine: turns the imported DLX lines of the work
// table into the dialog module named by the run's one output name.
#include "common/frame.h"
#include "common/runtime.h"

namespace xy {

// Shows itself as MAKE_COD in "Called from" and "Cancelled at" lines.
void write_dialog_module(Run& run, Site called_from);

}  // namespace xy
