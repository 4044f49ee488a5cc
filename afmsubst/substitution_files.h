#pragma once
// The processing routine of Pelvaro and Tarnisk: from the imported AFM lines
// to the substitution documentation (.stx), the substitution table (.sub)
// and, when the run writes one, the replace routine (.rls).
#include "common/frame.h"
#include "common/runtime.h"

namespace xy {

// Shows itself as ANALYSIS in "Called from" and "Cancelled at" lines.
void write_substitution_files(Run& run, Site called_from);

}  // namespace xy
