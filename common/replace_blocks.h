#pragma once
// The fixed blocks of a XyWrite replace routine, shared byte for byte by the
// .rls and the .rln. They hold XyWrite's internal bytes (0xAE, 0xAF and
// three-byte codes that begin with 0xFF) as they are.
#include "common/bytes.h"

namespace xy {

// 19 bytes; CR LF follows it in a file.
extern const BytesView kStartBlock;
// 19 bytes; CR LF follows it.
extern const BytesView kTailOpeningLine;
// Four lines joined by CR LF, none after the fourth: 213 bytes.
extern const BytesView kMergeLoop;
// 12 bytes, directly after the merge loop.
extern const BytesView kEndBlock;

}  // namespace xy
