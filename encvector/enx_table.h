#pragma once
// The work table of the encoding-vector converter: one record per ENX line,
// one blank-separated token per field.
#include "common/work_table.h"

namespace xy {

inline constexpr char kEnxTable[] = "enx_data";

// PSNAME: the PostScript name, later the whole replace line.
inline constexpr int kNameFieldWidth = 256;
// XYCODE: the XyWrite code, the longest replacement text a line can have.
inline constexpr int kCodeFieldWidth = 20;
// The bytes that close every replace line.
inline constexpr int kClosingLength = 7;
// XYCHRNO: the character number, later the replacement text with the closing
// of its line. Wide enough for the longest code and its whole closing, so that
// no replace line loses the end of its closing to the field.
inline constexpr int kReplacementFieldWidth = kCodeFieldWidth + kClosingLength;

// The character number is read from the first bytes of its token only, as
// many as a code may have; the wider field must not let more digits count.
inline constexpr int kCharacterNumberWidth = kCodeFieldWidth;

// PSNAME, XYCHRNO, XYCODE in this order.
Layout enx_layout();

}  // namespace xy
