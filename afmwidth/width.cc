#include "afmwidth/width.h"

#include "common/number.h"
#include "common/text.h"

namespace xy::afmwidth {

namespace {

constexpr long kNameChars = 49;

Bytes blanks(long count) { return repeat(" ", count); }

// The right trim of the first 49 characters of a NAME value.
Bytes name_part(BytesView name_field) { return right_trim(substring(name_field, 1, kNameChars)); }

}  // namespace

Bytes width_text(BytesView line) {
  const Bytes after_wx = substring(line, first_position("; WX", line) + 4);
  // A missing "; N" gives a count of -1, and so the empty text.
  return substring(after_wx, 1, first_position("; N", after_wx) - 1);
}

Bytes scaled_width(BytesView width_text) {
  const Number v = number_from_text(width_text);
  const Number scaled =
      quotient(product(double_constant(17.925, 3), v), integer_constant(100));
  return decimal_text(scaled, 3);
}

Bytes unframed_name_field(BytesView name) {
  return substring(Bytes(name) + blanks(50), 1, kNameChars);
}

Bytes framed_name_field(BytesView name_field) {
  return "$" + substring(name_part(name_field) + "$" + blanks(50), 1, kNameChars);
}

Bytes framed_name(BytesView name_field) { return name_part(name_field); }

}  // namespace xy::afmwidth
