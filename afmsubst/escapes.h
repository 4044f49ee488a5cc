#pragma once
// The byte rewrites of the AFM substitution converter: hex escapes (0xFF and
// two upper-case hexadecimal digits) for the bytes that XyWrite would take as
// its own codes, and the bar form of the backslash character's replace line.
#include "common/bytes.h"

namespace xy {

// The .sub body: 0xFF, "~", 0xAE, 0xAF, 0xFD and 0xFE become hex escapes.
Bytes FIX_3BYTE(BytesView MJONO);

// The replacement text of a .rls line: a pair of backslashes gets a blank
// between them, then 0xFF, 0x00, 0x08, 0x09, LF, CR, 0x11, 0x1A, 0x1B, "~",
// 0xAE, 0xAF, 0xFD and 0xFE become hex escapes.
Bytes FIX_XYCHR(BytesView MJONO);

// The backslash character's replace line: every "\" becomes "|", then the
// "| ||" that the replacement leaves becomes "|\|".
Bytes FIX_BACKSLASH(BytesView MJONO);

}  // namespace xy
