#pragma once
// The byte rewrites of the AFM substitution converter: hex escapes (0xFF and
// two upper-case hexadecimal digits) for the bytes that XyWrite would take as
// its own codes, and the bar separators of the backslash character's replace
// line.
#include "common/bytes.h"

namespace xy {

// The .sub body: 0xFF, "~", 0xAE, 0xAF, 0xFD and 0xFE become hex escapes.
Bytes escape_substitution_codes(BytesView text);

// The replacement text of a .rls line: a pair of backslashes gets a blank
// between them, then 0xFF, 0x00, 0x08, 0x09, LF, CR, 0x11, 0x1A, 0x1B, "~",
// 0xAE, 0xAF, 0xFD and 0xFE become hex escapes.
Bytes escape_replacement_codes(BytesView text);

// The backslash character's replace line, whose replacement is the backslash
// that the other lines use as separator: every "\" becomes "|", then the
// "| ||" that this leaves becomes "|\|".
Bytes bar_separated_backslash_line(BytesView line);

}  // namespace xy
