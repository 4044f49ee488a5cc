#include "common/number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace xy {
namespace {

constexpr int kMaxFieldWidth = 90;
constexpr int kSignificantDigits = 16;

bool is_leading_space(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Numbers beyond these bounds get the wide display width 20.
bool is_wide(double v) { return v > 9999999999.0 || v < -999999999.0; }
bool is_wide(std::int64_t v) { return v > 9999999999LL || v < -999999999LL; }

Number make_integer(std::int64_t v, int width) {
  Number n;
  n.kind = Number::Kind::Integer;
  n.integer = v;
  n.width = width;
  return n;
}

Number make_double(double v, int width, int decimals) {
  Number n;
  n.kind = Number::Kind::Double;
  n.real = v;
  n.width = width;
  n.decimals = decimals;
  return n;
}

// 10 to the power k, the double nearest to it (exact up to 10^22).
double power_of_ten(int k) {
  if (k <= 22) {
    double p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
  }
  std::string text = "1e" + std::to_string(k);
  return std::strtod(text.c_str(), nullptr);
}

// All digits of a number text, before and after its point, as one whole
// number: exact while it fits a signed 64-bit integer, in double arithmetic
// from the digit that would pass that range on.
class DigitAccumulator {
 public:
  void add(int digit) {
    if (!overflowed_) {
      __int128 next = static_cast<__int128>(exact_) * 10 + digit;
      if (next <= std::numeric_limits<std::int64_t>::max()) {
        exact_ = static_cast<std::int64_t>(next);
        return;
      }
      overflowed_ = true;
      approx_ = static_cast<double>(next);
      return;
    }
    approx_ = std::fma(approx_, 10.0, digit);
  }
  bool overflowed() const { return overflowed_; }
  std::int64_t exact() const { return exact_; }
  double approx() const { return approx_; }

 private:
  bool overflowed_ = false;
  std::int64_t exact_ = 0;
  double approx_ = 0;
};

// What reading a number text finds, before the display width is decided.
struct Reading {
  bool negative = false;
  DigitAccumulator digits;
  int fraction_digits = 0;  // digits read after the point
  int width_count = 0;
  long decimals = 0;
};

Reading read_number_text(BytesView text) {
  Reading r;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && is_leading_space(text[i])) {
    ++i;
    ++r.width_count;
  }
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    r.negative = text[i] == '-';
    ++i;
    ++r.width_count;
  }
  bool in_fraction = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (is_digit(c)) {
      r.digits.add(c - '0');
      if (in_fraction) {
        ++r.fraction_digits;
      } else {
        ++r.width_count;
      }
    } else if (c == '.' && !in_fraction) {
      in_fraction = true;
    } else {
      break;
    }
  }
  r.decimals = r.fraction_digits;
  if (i < n) {
    // Whatever follows the stopping byte still shapes the display: up to a
    // later point it widens the number, after a point it adds decimals.
    if (in_fraction) {
      r.decimals += static_cast<long>(n - i);
    } else {
      std::size_t dot = text.find('.', i);
      if (dot == BytesView::npos) {
        r.width_count += static_cast<int>(n - i);
      } else {
        r.width_count += static_cast<int>(dot - i);
        r.decimals += static_cast<long>(n - dot - 1);
      }
    }
  }
  return r;
}

int display_width(const Reading& r, BytesView text, double value) {
  if (r.width_count > 10) return is_wide(value) ? 20 : 10;
  if (r.decimals == 0) return text.empty() ? 10 : static_cast<int>(std::min<std::size_t>(text.size(), 99));
  if (r.width_count == 0) return 1;
  if (r.width_count == 1 && value < 0) return 2;
  return r.width_count;
}

Bytes stars(std::size_t count) { return Bytes(count, '*'); }

Bytes integer_field(std::int64_t v, int positions) {
  std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  Bytes digits = std::to_string(magnitude);
  if (v < 0) digits.insert(digits.begin(), '-');
  if (digits.size() > static_cast<std::size_t>(positions)) return stars(positions);
  return Bytes(positions - digits.size(), ' ') + digits;
}

// The decimal digits of a whole, non-negative double.
std::vector<int> whole_digits(double whole) {
  std::vector<int> digits;
  if (whole < 1) {
    digits.push_back(0);
    return digits;
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole);
  for (const char* p = buffer; *p; ++p) digits.push_back(*p - '0');
  return digits;
}

// The digits of a double's magnitude as its decimal text takes them: the
// whole part exactly, then each further digit from the fraction times 10 in
// double arithmetic. Indexes past what was generated read as 0.
class DigitSequence {
 public:
  explicit DigitSequence(double magnitude) {
    double whole = std::floor(magnitude);
    fraction_ = magnitude - whole;
    digits_ = whole_digits(whole);
    whole_count_ = static_cast<int>(digits_.size());
    if (whole >= 1) first_significant_ = 0;
  }

  int whole_count() const { return whole_count_; }
  // Index of the first digit that is not 0; -1 when none was generated.
  int first_significant() const { return first_significant_; }

  void generate_up_to(int count) {
    while (static_cast<int>(digits_.size()) < count) {
      double t = fraction_ * 10;
      int digit = static_cast<int>(t);
      if (digit > 9) digit = 9;
      fraction_ = t - digit;
      digits_.push_back(digit);
      if (first_significant_ < 0 && digit != 0) first_significant_ = static_cast<int>(digits_.size()) - 1;
    }
  }

  int at(int index) const {
    return index < static_cast<int>(digits_.size()) ? digits_[index] : 0;
  }

 private:
  std::vector<int> digits_;
  double fraction_ = 0;
  int whole_count_ = 0;
  int first_significant_ = -1;
};

// Whether the first digit not shown rounds the shown digits up. A 4 counts as
// a 5 when it is only the echo of a value just below a half: shown 1 to 15
// significant digits, all 9 after the 4 up to the 16th, and a 17th of 2 or more.
bool rounds_up(const DigitSequence& seq, int deciding_index, int shown_significant) {
  int deciding = seq.at(deciding_index);
  if (deciding >= 5) return true;
  if (deciding != 4 || shown_significant < 1 || shown_significant > 15) return false;
  int first = seq.first_significant();
  for (int i = deciding_index + 1; i <= first + kSignificantDigits - 1; ++i) {
    if (seq.at(i) != 9) return false;
  }
  return seq.at(first + kSignificantDigits) >= 2;
}

Bytes double_field(double x, int int_positions, long decimals) {
  const std::size_t field_size = decimals == 0 ? int_positions : int_positions + 1 + decimals;
  if (!std::isfinite(x)) return stars(field_size);
  const bool negative = x < 0;

  DigitSequence seq(std::fabs(x));
  int whole_count = seq.whole_count();
  if (whole_count > int_positions) return stars(field_size);

  // The shown positions, and enough digits after them to decide the rounding.
  const long shown_long = whole_count + decimals;
  if (shown_long > std::numeric_limits<int>::max() / 2) return stars(field_size);
  const int shown = static_cast<int>(shown_long);
  seq.generate_up_to(shown + 1);
  const int first = seq.first_significant();
  const bool any_significant_shown = first >= 0 && first < shown;
  if (any_significant_shown) seq.generate_up_to(first + kSignificantDigits + 1);

  std::vector<int> digits(shown);
  int unit_at = shown - 1;
  int deciding_index = shown;
  int shown_significant = any_significant_shown ? shown - first : 0;
  if (shown_significant > kSignificantDigits) {
    unit_at = first + kSignificantDigits - 1;
    deciding_index = unit_at + 1;
  }
  for (int i = 0; i < shown; ++i) digits[i] = i <= unit_at ? seq.at(i) : 0;

  if (rounds_up(seq, deciding_index, shown_significant)) {
    int i = unit_at;
    while (i >= 0 && digits[i] == 9) digits[i--] = 0;
    if (i >= 0) {
      ++digits[i];
    } else {
      if (whole_count == int_positions) return stars(field_size);
      digits.insert(digits.begin(), 1);
      ++whole_count;
    }
  }

  bool all_zero = true;
  for (int d : digits) all_zero = all_zero && d == 0;
  const bool shows_sign = negative && !all_zero;
  // The sign goes left of the whole digits, which then are either the
  // significant digits or the single "0" of "0.".
  const int used = whole_count + (shows_sign ? 1 : 0);
  if (used > int_positions) return stars(field_size);

  Bytes out(int_positions - used, ' ');
  if (shows_sign) out += '-';
  for (int i = 0; i < whole_count; ++i) out += static_cast<char>('0' + digits[i]);
  if (decimals > 0) {
    out += '.';
    for (int i = whole_count; i < static_cast<int>(digits.size()); ++i) {
      out += static_cast<char>('0' + digits[i]);
    }
  }
  return out;
}

std::uint8_t low_byte(double v) {
  if (!(std::fabs(v) < 9223372036854775808.0)) return 0;
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) & 0xFF);
}

}  // namespace

Number integer_constant(std::int64_t value) { return make_integer(value, 10); }

Number double_constant(double value, int decimals) { return make_double(value, 10, decimals); }

Number number_from_text(BytesView text) {
  Reading r = read_number_text(text);
  const bool has_point = text.find('.') != BytesView::npos;
  if (!has_point && !r.digits.overflowed()) {
    std::int64_t v = r.negative ? -r.digits.exact() : r.digits.exact();
    Number n = make_integer(v, 0);
    n.width = display_width(r, text, static_cast<double>(v));
    return n;
  }
  double v = r.digits.overflowed() ? r.digits.approx() : static_cast<double>(r.digits.exact());
  if (r.negative && v != 0) v = -v;
  if (r.fraction_digits > 0) v /= power_of_ten(r.fraction_digits);
  int decimals = static_cast<int>(std::min<long>(r.decimals, std::numeric_limits<int>::max()));
  Number n = make_double(v, 0, decimals);
  n.width = display_width(r, text, v);
  return n;
}

Bytes decimal_text(const Number& n) {
  int positions = std::min(std::max(n.width, 1), kMaxFieldWidth);
  if (n.kind == Number::Kind::Integer) return integer_field(n.integer, positions);
  return double_field(n.real, positions, std::max(n.decimals, 0));
}

Bytes decimal_text(const Number& n, int width) {
  int positions = width < 1 ? 10 : width;
  if (n.kind == Number::Kind::Integer) return integer_field(n.integer, positions);
  return double_field(n.real, positions, 0);
}

Number product(const Number& a, const Number& b) {
  if (a.kind == Number::Kind::Integer && b.kind == Number::Kind::Integer) {
    std::int64_t v;
    if (!__builtin_mul_overflow(a.integer, b.integer, &v)) {
      return make_integer(v, is_wide(v) ? 20 : 10);
    }
  }
  double v = a.value() * b.value();
  return make_double(v, is_wide(v) ? 20 : 10, a.decimals + b.decimals);
}

Number quotient(const Number& a, const Number& b) {
  double v = a.value() / b.value();
  return make_double(v, is_wide(v) ? 20 : 10, 2);
}

Bytes code_character(const Number& n) {
  std::uint8_t byte = n.kind == Number::Kind::Integer
                          ? static_cast<std::uint8_t>(static_cast<std::uint64_t>(n.integer) & 0xFF)
                          : low_byte(n.real);
  return Bytes(1, static_cast<char>(byte));
}

Bytes octal_text(const Number& n) {
  Bytes out;
  if (n.kind == Number::Kind::Integer) {
    for (std::int64_t v = n.integer; v > 0; v /= 8) out.insert(out.begin(), static_cast<char>('0' + v % 8));
    return out;
  }
  double v = n.real;
  if (!std::isfinite(v)) return out;
  while (v > 0) {
    double r = std::fmod(v, 8.0);
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(r)));
    v = std::floor((v - r) / 8);
  }
  return out;
}

}  // namespace xy
