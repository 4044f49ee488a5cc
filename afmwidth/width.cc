#include "afmwidth/width.h"

#include "common/number.h"
#include "common/text.h"

namespace xy::afmwidth {

namespace {

constexpr long kNameChars = 49;

Bytes blanks(long count) { return repeat(" ", count); }

// The right trim of the first 49 characters of a NAME value.
Bytes name_part(BytesView NAME) { return right_trim(substring(NAME, 1, kNameChars)); }

}  // namespace

Bytes width_text(BytesView LINE) {
  const Bytes after_wx = substring(LINE, first_position("; WX", LINE) + 4);
  // A missing "; N" gives a count of -1, and so the empty text.
  return substring(after_wx, 1, first_position("; N", after_wx) - 1);
}

Bytes scaled_width(BytesView width_text) {
  const Number v = number_from_text(width_text);
  const Number scaled =
      quotient(product(double_constant(17.925, 3), v), integer_constant(100));
  return decimal_text(scaled, 3);
}

Bytes unframed_name_field(BytesView CHR_NAME) {
  return substring(Bytes(CHR_NAME) + blanks(50), 1, kNameChars);
}

Bytes framed_name_field(BytesView NAME) {
  return "$" + substring(name_part(NAME) + "$" + blanks(50), 1, kNameChars);
}

Bytes framed_name(BytesView NAME) { return name_part(NAME); }

}  // namespace xy::afmwidth
