#pragma once
// MAKE_COD, Fenwopt's processing routine: turns the imported DLX lines of the
// work table into the dialog module named by OUTFILE.
#include "common/frame.h"
#include "common/runtime.h"

namespace xy {

void MAKE_COD(Run& run, Site called_from);

}  // namespace xy
