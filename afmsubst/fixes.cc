#include "afmsubst/fixes.h"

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

// Escapes each listed byte in turn. 0xFF must come first: every escape
// begins with it, and a later pass over 0xFF would escape the escapes.
Bytes escape_bytes(BytesView text, BytesView bytes_in_order) {
  Bytes result(text);
  for (char byte : bytes_in_order) {
    result = replace_all(result, BytesView(&byte, 1), hex_escape(byte));
  }
  return result;
}

}  // namespace

Bytes FIX_3BYTE(BytesView MJONO) {
  return escape_bytes(MJONO, "\xFF" "~" "\xAE" "\xAF" "\xFD" "\xFE"sv);
}

Bytes FIX_XYCHR(BytesView MJONO) {
  // XyWrite reads two backslashes in a row as an escaped one; the blank keeps
  // the blank character's and the backslash's separators apart.
  const Bytes spaced = replace_all(MJONO, "\\\\", "\\ \\");
  return escape_bytes(spaced, "\xFF" "\x00" "\x08" "\x09" "\x0A" "\x0D" "\x11" "\x1A"
                              "\x1B" "~" "\xAE" "\xAF" "\xFD" "\xFE"sv);
}

Bytes FIX_BACKSLASH(BytesView MJONO) {
  // With the bar as separator the backslash can stand as the replacement.
  const Bytes barred = replace_all(MJONO, "\\", "|");
  return replace_all(barred, "| ||", "|\\|");
}

}  // namespace xy
