/*
 * Checks the Number functions against tables of expected results, each row run under SCOPED_TRACE
 * so that a failure names its input. The number_from_text rows fix the kind, value, display width
 * and decimals read from a text, and the decimal_text columns show how these shape the output.
 * scaled_width repeats the width-table converter's computation through product, quotient and a
 * three-character decimal_text. Two sweeps compare it with expected_scaled_width, an exact integer
 * reference. code_character and octal_text are checked on the whole part of signed, fractional and
 * out-of-range values.
 */
#include "common/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"

namespace xy {
namespace {

using Kind = Number::Kind;

// Kinds are compared as words, so a failing check prints "integer" or "double" rather than the
// enum's raw value.
std::string kind_name(Kind k) { return k == Kind::Integer ? "integer" : "double"; }

// double_constant always gives width 10, so the width is set afterwards to test other display
// widths.
Number double_number(double value, int width, int decimals) {
  Number n = double_constant(value, decimals);
  n.width = width;
  return n;
}

// The scaled width of the width-table converter: 17.925 x v / 100 in width 3.
Bytes scaled_width(const Number& v) {
  // The product of 17.925 and 722.5 carries 4 decimals, as the Arithmetic test expects;
  // decimal_text then rounds it to a whole number in three characters, or stars when it does not
  // fit.
  Number scaled = quotient(product(double_constant(17.925, 3), v), integer_constant(100));
  return decimal_text(scaled, 3);
}

// 17925 x tenths / 10^6 rounded half away from zero, computed exactly, in the
// three-character field of the scaled width.
Bytes expected_scaled_width(std::int64_t tenths) {
  // 17.925 x (tenths / 10) / 100 equals 17925 x tenths / 10^6, so everything stays in integers.
  // The magnitude is rounded and the sign is put back afterwards, which gives half away from zero.
  const std::int64_t numerator = 17925 * (tenths < 0 ? -tenths : tenths);
  const std::int64_t denominator = 1000000;
  // (2n + d) / (2d) is n/d + 1/2 truncated. For 722.5, that is tenths 7225: n = 129508125, and
  // (259016250 + 1000000) / 2000000 = 130.
  const std::int64_t rounded = (2 * numerator + denominator) / (2 * denominator);
  std::string digits = std::to_string(rounded);
  // A magnitude that rounds to 0 gets no sign. Width -1, tenths -10, gives n = 179250 and rounded
  // 0, so "  0", as the converter's table expects.
  if (tenths < 0 && rounded != 0) digits = "-" + digits;
  // More than three characters, sign included, fill the field with stars: width 5577 rounds to
  // 1000 and width -556 to "-100", so both give "***".
  if (digits.size() > 3) return "***";
  return std::string(3 - digits.size(), ' ') + digits;
}

struct FromTextCase {
  std::string text;
  Kind kind;
  double value;
  int width;
  int decimals;
  std::string decimal;
  std::string padded;  // the decimal text left-padded to 4
};

TEST(NumberFromText, CodeTextsOfTheConverters) {
  // An integer text takes its byte length as width, spaces included: "5 " gives 2, and the empty
  // text gives 10. Past ten bytes the width is 10 if the value fits ten characters and 20
  // otherwise. After a point followed by more bytes, the width counts the bytes before the point,
  // at least 1, and the decimals count those after it: "65.5 " gives 2 and 2. "65." counts as a
  // whole text without decimals.
  const std::vector<FromTextCase> cases = {
      {"5", Kind::Integer, 5, 1, 0, "5", "   5"},
      {"5 ", Kind::Integer, 5, 2, 0, " 5", "   5"},
      {"32", Kind::Integer, 32, 2, 0, "32", "  32"},
      {"32 ", Kind::Integer, 32, 3, 0, " 32", "  32"},
      {"-1", Kind::Integer, -1, 2, 0, "-1", "  -1"},
      {"-1 ", Kind::Integer, -1, 3, 0, " -1", "  -1"},
      {" 65 ", Kind::Integer, 65, 4, 0, "  65", "  65"},
      {"+65 ", Kind::Integer, 65, 4, 0, "  65", "  65"},
      {"160", Kind::Integer, 160, 3, 0, "160", " 160"},
      {"160 ", Kind::Integer, 160, 4, 0, " 160", " 160"},
      {"  160", Kind::Integer, 160, 5, 0, "  160", "  16"},
      {"1000", Kind::Integer, 1000, 4, 0, "1000", "1000"},
      {"1000 ", Kind::Integer, 1000, 5, 0, " 1000", " 100"},
      {"65    ", Kind::Integer, 65, 6, 0, "    65", "    "},
      {"", Kind::Integer, 0, 10, 0, "         0", "    "},
      {" ", Kind::Integer, 0, 1, 0, "0", "   0"},
      {"abc", Kind::Integer, 0, 3, 0, "  0", "   0"},
      {"1e3 ", Kind::Integer, 1, 4, 0, "   1", "   1"},
      {"- 5 ", Kind::Integer, 0, 4, 0, "   0", "   0"},
      {"          65", Kind::Integer, 65, 10, 0, "        65", "    "},
      {"12345678901", Kind::Integer, 12345678901.0, 20, 0, "         12345678901", "    "},
      {"65.", Kind::Double, 65, 3, 0, " 65", "  65"},
      {"65.0", Kind::Double, 65, 2, 1, "65.0", "65.0"},
      {"65.5 ", Kind::Double, 65.5, 2, 2, "65.50", "65.5"},
      {"-.5 ", Kind::Double, -0.5, 2, 2, "-0.50", "-0.5"},
      {".5 ", Kind::Double, 0.5, 1, 2, "0.50", "0.50"},
      // Reading stops at the first byte that is no digit and no first point,
      // but the bytes after it still shape the width and the decimals.
      {"0x41", Kind::Integer, 0, 4, 0, "   0", "   0"},
      {"6 5", Kind::Integer, 6, 3, 0, "  6", "   6"},
      {"12-3", Kind::Integer, 12, 4, 0, "  12", "  12"},
      {"-", Kind::Integer, 0, 1, 0, "0", "   0"},
      {"12a.5", Kind::Double, 12, 3, 1, " 12.0", " 12."},
      {"1.5 ", Kind::Double, 1.5, 1, 2, "1.50", "1.50"},
      {"65. ", Kind::Double, 65, 2, 1, "65.0", "65.0"},
      {"1.2.3", Kind::Double, 1.2, 1, 3, "1.200", "1.20"},
      {"722.5", Kind::Double, 722.5, 3, 1, "722.5", "722."},
      {"\t\r\n7", Kind::Integer, 7, 4, 0, "   7", "   7"},
      {"-999999999 ", Kind::Integer, -999999999, 10, 0, "-999999999", "-999"},
      {" -1234567890", Kind::Integer, -1234567890, 20, 0, "         -1234567890", "    "},
      // Twenty nines read as the double 1E20, whose 21 digits overflow the field.
      {"99999999999999999999", Kind::Double, 1e20, 20, 0, std::string(20, '*'), "****"},
  };
  for (const FromTextCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    Number n = number_from_text(c.text);
    EXPECT_EQ(kind_name(n.kind), kind_name(c.kind));
    EXPECT_EQ(n.value(), c.value);
    EXPECT_EQ(n.width, c.width);
    EXPECT_EQ(n.decimals, c.decimals);
    // Width 2 and 2 decimals print 65.5 as "65.50": the width covers only the places before the
    // point.
    EXPECT_EQ(decimal_text(n), c.decimal);
    EXPECT_EQ(left_pad(decimal_text(n), 4), c.padded);
  }
}

// Digits up to INT64_MAX stay an Integer. One more in value switches the reading to double
// arithmetic, which holds 2^63 exactly.
TEST(NumberFromText, DigitsBeyondSixtyFourBitsGoOnInDoubleArithmetic) {
  Number max = number_from_text("9223372036854775807");
  EXPECT_EQ(kind_name(max.kind), "integer");
  EXPECT_EQ(max.integer, INT64_MAX);

  Number beyond = number_from_text("9223372036854775808");
  EXPECT_EQ(kind_name(beyond.kind), "double");
  EXPECT_EQ(beyond.real, 9223372036854775808.0);

  Number negative = number_from_text("-99999999999999999999");
  EXPECT_EQ(negative.real, -1e20);
  EXPECT_EQ(negative.width, 20);
}

// The digits after the point are read into the whole number, which is then divided by a power of
// ten. So "722.5" must equal exactly 7225 / 10.0, and "123.456789" must equal 123456789 / 1e6.
TEST(NumberFromText, DecimalsDivideTheWholeNumberInDoublePrecision) {
  EXPECT_EQ(number_from_text("722.5").real, 7225 / 10.0);
  EXPECT_EQ(number_from_text("0.1").real, 0.1);
  EXPECT_EQ(number_from_text("-17.925").real, -17.925);
  EXPECT_EQ(number_from_text("123.456789").real, 123456789 / 1e6);
}

// The display width counts only the places before the point: 17.925 in width 10 with 3 decimals
// takes 14 characters, 8 blanks then "17.925".
TEST(Constants, WidthAndDecimals) {
  Number hundred = integer_constant(100);
  EXPECT_EQ(kind_name(hundred.kind), "integer");
  EXPECT_EQ(hundred.integer, 100);
  EXPECT_EQ(hundred.width, 10);
  EXPECT_EQ(hundred.decimals, 0);
  EXPECT_EQ(decimal_text(hundred), "       100");

  Number factor = double_constant(17.925, 3);
  EXPECT_EQ(kind_name(factor.kind), "double");
  EXPECT_EQ(factor.width, 10);
  EXPECT_EQ(factor.decimals, 3);
  EXPECT_EQ(decimal_text(factor), "        17.925");
}

TEST(Arithmetic, ProductAndQuotientOfTheWidthScaling) {
  Number p = product(integer_constant(6), integer_constant(7));
  EXPECT_EQ(kind_name(p.kind), "integer");
  EXPECT_EQ(p.integer, 42);
  EXPECT_EQ(p.width, 10);

  // The width grows from 10 to 20 once the whole part, here 10000000000 with 11 digits, no longer
  // fits ten characters.
  Number wide = product(integer_constant(100000), integer_constant(100000));
  EXPECT_EQ(wide.integer, 10000000000);
  EXPECT_EQ(wide.width, 20);

  Number scaled = product(double_constant(17.925, 3), number_from_text("722.5"));
  EXPECT_EQ(kind_name(scaled.kind), "double");
  EXPECT_EQ(scaled.real, 17.925 * 722.5);
  EXPECT_EQ(scaled.decimals, 4);
  EXPECT_EQ(scaled.width, 10);

  Number q = quotient(integer_constant(7), integer_constant(2));
  EXPECT_EQ(kind_name(q.kind), "double");
  EXPECT_EQ(q.real, 3.5);
  EXPECT_EQ(q.decimals, 2);
  EXPECT_EQ(q.width, 10);
  // A quotient keeps width 10 while it fits ten characters, sign included. -999999999 and
  // 9999999999 stay at 10, while -1000000000 and 10000000000, eleven characters each, get 20.
  EXPECT_EQ(quotient(integer_constant(-99999999900), integer_constant(100)).width, 10);
  EXPECT_EQ(quotient(integer_constant(-100000000000), integer_constant(100)).width, 20);
  EXPECT_EQ(quotient(integer_constant(999999999900), integer_constant(100)).width, 10);
  EXPECT_EQ(quotient(integer_constant(1000000000000), integer_constant(100)).width, 20);
}

// Each text gives 17.925 x width / 100, rounded. For example, " 556 " gives 99.663, which rounds
// to 100, and " 5577 " gives 999.67725, which rounds to 1000 and overflows to stars.
TEST(ScaledWidth, WidthTextsOfTheConverter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" 250 ", " 45"},  {" 278 ", " 50"},  {" 500 ", " 90"},  {" 556 ", "100"},
      {" 667 ", "120"},  {" 722 ", "129"},  {" 1000 ", "179"}, {" 2000 ", "359"},
      {" 5576 ", "999"}, {" 5577 ", "***"}, {" -555 ", "-99"}, {" -556 ", "***"},
      {" 3 ", "  1"},    {" -1 ", "  0"},   {" -3 ", " -1"},   {" 722.5 ", "130"},
      {"", "  0"},       {" abc ", "  0"},  {" 6000 ", "***"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE("width text \"" + text + "\"");
    EXPECT_EQ(scaled_width(number_from_text(text)), expected);
  }
}

TEST(ScaledWidth, EveryWholeWidthRoundsHalfAwayFromZero) {
  // The range runs past both star limits, -556 and 5577. Multiplying w by 10 turns a whole width
  // into the tenths that the reference takes.
  for (std::int64_t w = -1000; w <= 7000; ++w) {
    Bytes got = scaled_width(number_from_text(std::to_string(w)));
    Bytes want = expected_scaled_width(w * 10);
    if (got != want) ADD_FAILURE() << "width " << w << ": \"" << got << "\" != \"" << want << "\"";
  }
}

TEST(ScaledWidth, EveryWidthWithOneDecimalRoundsHalfAwayFromZero) {
  for (std::int64_t tenths = -10000; tenths <= 70000; ++tenths) {
    std::int64_t magnitude = tenths < 0 ? -tenths : tenths;
    // The text is built from the magnitude so that a value between -1 and 0 keeps its sign: tenths
    // -5 gives "-0.5", whereas std::to_string(-5 / 10) would give "0".
    std::string text = (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
                       std::to_string(magnitude % 10);
    Bytes got = scaled_width(number_from_text(text));
    Bytes want = expected_scaled_width(tenths);
    if (got != want) ADD_FAILURE() << "width " << text << ": \"" << got << "\" != \"" << want << "\"";
  }
}

// These rows show a given width rounding half away from zero (2.5 gives "  3", -2.5 gives " -3").
// -0.4 rounds to 0 and loses its sign. A width of 0 or below gives ten characters. -0.6 in width 1
// needs "-1" and so gets "*".
TEST(DecimalText, GivenWidth) {
  struct Case {
    Number n;
    int width;
    std::string text;
  };
  const std::vector<Case> cases = {
      {double_number(44.8125, 10, 4), 3, " 45"},
      {double_number(358.5, 10, 2), 3, "359"},
      {double_number(999.498, 10, 3), 3, "999"},
      {double_number(999.67725, 10, 5), 3, "***"},
      {double_number(-99.48375, 10, 5), 3, "-99"},
      {double_number(-99.663, 10, 3), 3, "***"},
      {double_number(-0.6, 10, 1), 3, " -1"},
      {double_number(9.5, 10, 1), 3, " 10"},
      {double_number(-0.4, 10, 1), 3, "  0"},
      {double_number(2.5, 10, 1), 3, "  3"},
      {double_number(-2.5, 10, 1), 3, " -3"},
      {double_number(0.0, 10, 0), 3, "  0"},
      {double_number(-0.6, 10, 1), 1, "*"},
      {double_number(0.6, 10, 1), 1, "1"},
      {double_number(1234.0, 10, 0), 0, "      1234"},
      {double_number(1234.0, 10, 0), -5, "      1234"},
      {double_number(INFINITY, 10, 0), 3, "***"},
      {integer_constant(999), 3, "999"},
      {integer_constant(1000), 3, "***"},
      {integer_constant(-99), 3, "-99"},
      {integer_constant(-100), 3, "***"},
      {integer_constant(0), 3, "  0"},
      {integer_constant(42), 0, "        42"},
      {integer_constant(INT64_MIN), 20, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.n.value()) + " width " + std::to_string(c.width));
    EXPECT_EQ(decimal_text(c.n, c.width), c.text);
  }
}

// A shown digit followed by a 4 rounds up only when the value sits just below
// a half: 9 up to the 16th significant digit and a 17th of 2 or more.
TEST(DecimalText, NearHalfRule) {
  struct Case {
    double value;
    int width;
    int decimals;
    std::string text;
  };
  const std::vector<Case> cases = {
      {358.49999999999994, 3, 0, "359"},      // 358.4999999999999|43: 17th is 4
      {2.675, 1, 2, "2.68"},                  // 2.674999999999999|82
      {1.005, 1, 2, "1.01"},                  // 1.004999999999999|89
      {-1.005, 2, 2, "-1.01"},
      {78.85, 2, 1, "78.9"},                  // 78.84999999999999|94
      {9.415, 1, 2, "9.41"},                  // 9.414999999999999|14: 17th is 1
      {9.0705, 1, 3, "9.070"},                // 9.070499999999999|11
      {721621.8527456285, 6, 9, "721621.852745629"},  // 15 shown, 17th is 5
      {9766943112051.245, 13, 2, "9766943112051.24"},  // 15 shown, 17th is 1
      {-99.48375, 3, 0, "-99"},               // a 4 followed by 8 stays down
      {-0.4, 3, 0, "  0"},                    // nothing significant shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    EXPECT_EQ(decimal_text(double_number(c.value, c.width, c.decimals)), c.text);
  }
}

// Past the 16th significant digit, only zeros are printed, after the 16th has been rounded.
// 123456789012345678.0 rounds to 1234567890123457, and its last two places become 0.
TEST(DecimalText, SixteenSignificantDigitsThenZeros) {
  struct Case {
    double value;
    int width;
    int decimals;
    std::string text;
  };
  const std::vector<Case> cases = {
      {2.0 / 3, 1, 20, "0.66666666666666660000"},     // 17th digit 0: no rounding
      {0.1 + 0.2, 1, 17, "0.30000000000000000"},       // 17th digit 4 is never near a half
      {999999999999999.9, 15, 2, "999999999999999.90"},  // .875: the 17th digit 7 rounds the 16th
      {1e20, 21, 0, "100000000000000000000"},
      {123456789012345678.0, 18, 0, "123456789012345700"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    EXPECT_EQ(decimal_text(double_number(c.value, c.width, c.decimals)), c.text);
  }
}

TEST(DecimalText, CarryAndSignPlacement) {
  struct Case {
    double value;
    int width;
    int decimals;
    std::string text;
  };
  const std::vector<Case> cases = {
      {9.96, 2, 1, "10.0"},      // the carry crosses the point into a blank
      {9.96, 1, 1, "***"},       // and runs past the first position
      {99.96, 2, 1, "****"},
      {-9.96, 3, 1, "-10.0"},
      {-9.96, 2, 1, "****"},     // the sign finds no position
      {-0.96, 2, 1, "-1.0"},     // the sign moves to the digit the carry made
      {-0.05, 2, 1, "-0.1"},
      {-0.04, 2, 1, " 0.0"},     // every shown digit 0: no sign
      {-0.5, 1, 2, "****"},      // "-0." needs two integer positions
      {0.25, 1, 1, "0.3"},
      {123.0, 2, 1, "****"},    // the whole part alone does not fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    EXPECT_EQ(decimal_text(double_number(c.value, c.width, c.decimals)), c.text);
  }
}

// A display width of 99 yields 90 characters: 89 blanks before the 5.
TEST(DecimalText, DisplayWidthCapsAtNinety) {
  Number n = integer_constant(5);
  n.width = 99;
  EXPECT_EQ(decimal_text(n), std::string(89, ' ') + "5");
}

// The whole part is taken toward zero, then brought modulo 256 into 0 to 255. 999 gives 231
// (0xE7), -1 gives 0xFF, -224 gives 32, and "65.9" gives 65.
TEST(CodeCharacter, FieldsOfTheConverters) {
  const std::vector<std::pair<std::string, char>> cases = {
      {"065 ", 'A'},    {"032 ", ' '},    {"228 ", '\xE4'}, {"    ", '\0'},
      {"-01 ", '\xFF'}, {"256 ", '\0'},   {"288 ", ' '},    {"999 ", '\xE7'},
      {"1e3 ", '\x01'}, {"65.9", 'A'},    {"-0.5", '\0'},   {"-1.5", '\xFF'},
      {"-224", ' '},    {"161", '\xA1'},  {"99999999999999999999", '\0'},
  };
  for (const auto& [field, byte] : cases) {
    SCOPED_TRACE("field \"" + field + "\"");
    EXPECT_EQ(code_character(number_from_text(field)), Bytes(1, byte));
  }
  // The doubles at plus and minus 2^63 lie outside int64, and they and NaN all expect the byte 0.
  // INT64_MIN is a multiple of 256, so INT64_MIN + 65 gives 'A'.
  EXPECT_EQ(code_character(double_constant(9223372036854775808.0, 0)), Bytes(1, '\0'));
  EXPECT_EQ(code_character(double_constant(-9223372036854775808.0, 0)), Bytes(1, '\0'));
  EXPECT_EQ(code_character(double_constant(NAN, 0)), Bytes(1, '\0'));
  EXPECT_EQ(code_character(integer_constant(INT64_MIN + 65)), Bytes(1, 'A'));
}

// The whole part is taken toward zero first. 0.5 gives "0", while the integer 0, which is not
// above 0, gives nothing. 1000 becomes 1750 (512 + 7 x 64 + 5 x 8).
TEST(OctalText, DigitsOfTheWholePart) {
  const std::vector<std::pair<Number, std::string>> cases = {
      {integer_constant(-1), ""},    {integer_constant(0), ""},     {double_constant(0.5, 1), "0"},
      {integer_constant(1), "1"},    {integer_constant(7), "7"},    {integer_constant(8), "10"},
      {integer_constant(63), "77"},  {integer_constant(64), "100"}, {integer_constant(255), "377"},
      {integer_constant(256), "400"}, {integer_constant(511), "777"},
      {integer_constant(512), "1000"}, {double_constant(65.5, 1), "101"},
      {double_constant(-0.5, 1), ""}, {double_constant(8.0, 1), "10"},
      {double_constant(INFINITY, 0), ""},
      {number_from_text("1000"), "1750"},
  };
  for (const auto& [n, text] : cases) {
    SCOPED_TRACE("value " + std::to_string(n.value()));
    EXPECT_EQ(octal_text(n), text);
  }
}

}  // namespace
}  // namespace xy
