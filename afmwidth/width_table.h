#pragma once
// The processing routine of the width-table converter: turns the character
// metrics lines of the imported AFM file into a width-table module (.tbl).
#include "common/frame.h"
#include "common/runtime.h"

namespace xy::afmwidth {

// The scratch file of the width index.
inline constexpr const char* kWidthIndexFile = "width_or.ntx";

// Expects the work table "afm_data" filled with the AFM lines, `run.input`
// (the AFM file's name) without its directory and `run.outfiles[0]` (the
// .tbl's name). Leaves the .tbl written, the index file beside it and the
// table closed. Shows itself as ANALYSIS in "Called from" and "Cancelled at"
// lines.
void write_width_table(Run& run, Site called_from);

}  // namespace xy::afmwidth
