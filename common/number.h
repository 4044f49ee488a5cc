#pragma once
// Numbers as the converters read them from texts and write them back: each
// carries its kind, its display width and its decimals, which decide the width
// of its decimal text.
#include <cstdint>

#include "common/bytes.h"

namespace xy {

struct Number {
  enum class Kind { Integer, Double };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;  // the value of an Integer
  double real = 0;           // the value of a Double
  int width = 10;            // display width, 1 to 99
  int decimals = 0;          // always 0 for an Integer

  double value() const { return kind == Kind::Integer ? static_cast<double>(integer) : real; }
};

// A whole-number constant of the converters' logic (width 10, no decimals).
Number integer_constant(std::int64_t value);
// A constant with decimals, such as 17.925 (width 10).
Number double_constant(double value, int decimals);

// Never fails: a text without digits gives 0.
Number number_from_text(BytesView text);

// The decimal text in the display width, with the decimals after a point.
Bytes decimal_text(const Number& n);
// The decimal text in exactly `width` characters, no decimals; "*" throughout
// when it does not fit. A width below 1 counts as 10.
Bytes decimal_text(const Number& n, int width);

// The arithmetic of the width scaling.
Number product(const Number& a, const Number& b);
Number quotient(const Number& a, const Number& b);

// The one byte of the whole part of `n`, modulo 256.
Bytes code_character(const Number& n);

// Octal digits of `n`; empty for n <= 0.
Bytes octal_text(const Number& n);

}  // namespace xy
