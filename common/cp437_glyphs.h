#pragma once
// What a terminal shows for the bytes of a text: every byte as the glyph that
// code page 437 draws for it, control bytes included, so that no byte of a
// file name can move the cursor, change a colour or retitle the window.
// Texts stay bytes everywhere else; only the terminal's edge turns them into
// glyphs, in the character set of the locale.
#include <array>
#include <string>

#include "common/bytes.h"

namespace xy {

// The glyph of `byte` in code page 437, as a Unicode code point: 0x00 is a
// blank, 0x01 a smiling face, 0x1B a left arrow, 0xFF a no-break space.
char32_t cp437_glyph(unsigned char byte);

// Takes the character set of the user's locale for the glyphs. Only LC_CTYPE
// changes: numbers keep their "." and the text primitives their bytes.
void use_locale_character_set();

// The glyphs of all 256 bytes in the character set of the locale that is in
// force when it is made. A glyph that the character set lacks shows as "?".
class TerminalGlyphs {
 public:
  TerminalGlyphs();

  // `text` in the locale's multibyte form, one glyph per byte.
  std::string encode(BytesView text) const;
  // `text` as wide characters, one per byte (and so one column per byte).
  std::wstring wide(BytesView text) const;

 private:
  std::array<std::string, 256> encoded_;
  std::array<wchar_t, 256> wide_;
};

}  // namespace xy
