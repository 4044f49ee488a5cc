#pragma once
// The width of a character as the width table lists it: the AFM width read
// from a character metrics line, scaled to the table's units.
#include "common/bytes.h"

namespace xy::afmwidth {

// The characters of a LINE value after its first "; WX" up to, not
// including, the first "; N" that follows; empty when none follows.
Bytes width_text(BytesView line);

// 17.925 x v / 100, v the number read from `width_text`, as a decimal text of
// three characters ("***" when it does not fit).
Bytes scaled_width(BytesView width_text);

// The NAME value of a PostScript name before framing: cut or blank-padded to
// 49 characters.
Bytes unframed_name_field(BytesView name);

// The NAME value after framing: "$", then the name and "$", cut to 49.
Bytes framed_name_field(BytesView name_field);

// The framed name a record contributes to its width line.
Bytes framed_name(BytesView name_field);

}  // namespace xy::afmwidth
