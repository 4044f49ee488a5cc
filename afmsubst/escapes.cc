#include "afmsubst/escapes.h"

#include <array>
#include <string_view>

#include "common/text.h"

namespace xy {

namespace {

using namespace std::string_view_literals;

// 0xFF and the byte's value in two upper-case hexadecimal digits.
Bytes hex_escape(char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto value = static_cast<unsigned char>(byte);
  Bytes escape = "\xFF";
  escape += kDigits[value >> 4];
  escape += kDigits[value & 0x0F];
  return escape;
}

// The bytes that one of the rewrites turns into hex escapes.
class EscapedBytes {
 public:
  explicit EscapedBytes(BytesView bytes) {
    for (char byte : bytes) escaped_[static_cast<unsigned char>(byte)] = true;
  }
  bool has(char byte) const { return escaped_[static_cast<unsigned char>(byte)]; }

 private:
  std::array<bool, 256> escaped_{};
};

// Escapes every listed byte in one pass over the text. An escape is 0xFF and
// hex digits, so it is never escaped again: the result is the one that
// escaping 0xFF first and then each other listed byte in turn would give.
Bytes escape_bytes(BytesView text, const EscapedBytes& escaped) {
  Bytes result;
  result.reserve(text.size());
  for (char byte : text) {
    if (escaped.has(byte)) {
      result += hex_escape(byte);
    } else {
      result += byte;
    }
  }
  return result;
}

}  // namespace

Bytes escape_substitution_codes(BytesView text) {
  static const EscapedBytes kEscaped("\xFF" "~" "\xAE" "\xAF" "\xFD" "\xFE"sv);
  return escape_bytes(text, kEscaped);
}

Bytes escape_replacement_codes(BytesView text) {
  // XyWrite reads two backslashes in a row as an escaped one; the blank keeps
  // the blank character's and the backslash's separators apart.
  const Bytes spaced = replace_all(text, "\\\\", "\\ \\");
  static const EscapedBytes kEscaped("\xFF" "\x00" "\x08" "\x09" "\x0A" "\x0D" "\x11" "\x1A"
                                     "\x1B" "~" "\xAE" "\xAF" "\xFD" "\xFE"sv);
  return escape_bytes(spaced, kEscaped);
}

Bytes bar_separated_backslash_line(BytesView line) {
  // With the bar as separator the backslash can stand as the replacement.
  const Bytes barred = replace_all(line, "\\", "|");
  return replace_all(barred, "| ||", "|\\|");
}

}  // namespace xy
