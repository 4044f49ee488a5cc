#pragma once
// ANALYSIS, the processing routine of Pelvaro and Tarnisk: from the imported
// AFM lines to the substitution documentation (.stx), the substitution table
// (.sub) and, while ST_RLS is on, the replace routine (.rls).
#include "common/frame.h"
#include "common/runtime.h"

namespace xy {

void ANALYSIS(Run& run, Site called_from);

}  // namespace xy
