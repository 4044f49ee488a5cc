#pragma once
// The one block line that only the code-page replace routine (.rln) has: a
// XyWrite loop that runs between the tail opening line and the merge loop.
#include "common/bytes.h"

namespace xy {

// 68 bytes; CR LF follows it in a file.
extern const BytesView kCleanUpLoopLine;

}  // namespace xy
