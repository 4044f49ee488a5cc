/*
 * Checks the code page 437 glyph table and how TerminalGlyphs renders bytes under a UTF-8 locale
 * and under "C". The tests that depend on the locale switch LC_CTYPE through ScopedCharacterSet,
 * which puts the previous setting back when it is destroyed. TerminalGlyphs is constructed after
 * the switch because it takes the character set in force when it is made.
 */
#include "common/cp437_glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>

namespace xy {
namespace {

using namespace std::string_literals;

// LC_CTYPE set to `name` while it lives; the test process runs in "C".
class ScopedCharacterSet {
 public:
  explicit ScopedCharacterSet(const char* name)
      : before_(std::setlocale(LC_CTYPE, nullptr)), ok_(std::setlocale(LC_CTYPE, name) != nullptr) {}
  ~ScopedCharacterSet() { std::setlocale(LC_CTYPE, before_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string before_;
  bool ok_;
};

TEST(Cp437GlyphsTest, TableHasTheCodePageGlyphs) {
  EXPECT_EQ(cp437_glyph(0x00), U' ');
  EXPECT_EQ(cp437_glyph(0x01), U'☺');
  EXPECT_EQ(cp437_glyph(0x07), U'•');
  EXPECT_EQ(cp437_glyph(0x1B), U'←');
  EXPECT_EQ(cp437_glyph(0x1F), U'▼');
  EXPECT_EQ(cp437_glyph(0x7F), U'⌂');
  EXPECT_EQ(cp437_glyph(0x80), U'Ç');
  EXPECT_EQ(cp437_glyph(0x82), U'é');
  EXPECT_EQ(cp437_glyph(0xB0), U'░');
  EXPECT_EQ(cp437_glyph(0xC9), U'╔');
  EXPECT_EQ(cp437_glyph(0xDB), U'█');
  EXPECT_EQ(cp437_glyph(0xE0), U'α');
  EXPECT_EQ(cp437_glyph(0xFE), U'■');
  EXPECT_EQ(cp437_glyph(0xFF), U'\u00A0');
  for (int byte = 0x20; byte < 0x7F; ++byte) EXPECT_EQ(cp437_glyph(byte), char32_t(byte)) << byte;
}

// Zero is left out because it shares the blank with 0x20. Every other byte must map to a distinct
// code point outside the C0 and C1 control ranges, so that no byte can steer the terminal.
TEST(Cp437GlyphsTest, EveryByteButZeroHasAGlyphOfItsOwn) {
  std::set<char32_t> glyphs;
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_TRUE(glyphs.insert(cp437_glyph(byte)).second) << "byte " << byte;
    EXPECT_FALSE(cp437_glyph(byte) < 0x20 || (cp437_glyph(byte) >= 0x7F && cp437_glyph(byte) < 0xA0))
        << "byte " << byte << " is a control character";
  }
}

TEST(Cp437GlyphsTest, Utf8ShowsEveryByteAsItsGlyph) {
  ScopedCharacterSet utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  const TerminalGlyphs glyphs;
  EXPECT_EQ(glyphs.encode("caf\x82.afm"), "café.afm");
  EXPECT_EQ(glyphs.encode("x\x1b]2;title\x07.afm"), "x←]2;title•.afm");
  EXPECT_EQ(glyphs.encode("\x01\x7F\x1F"), "☺⌂▼");
  EXPECT_EQ(glyphs.encode("\xC9\xCD\xBB\xBA\xC8\xBC"), "╔═╗║╚╝");
  EXPECT_EQ(glyphs.encode("a\0b\xFF"s), "a b\u00A0");
  EXPECT_EQ(glyphs.wide("\x82\x1b"), L"é←");
}

// The "C" character set holds only ASCII, so every glyph beyond it, control bytes included, falls
// back to "?", while 0x00 still shows as its blank.
TEST(Cp437GlyphsTest, CLocaleShowsPrintableAsciiAloneAndQuestionMarksElse) {
  ScopedCharacterSet c("C");
  ASSERT_TRUE(c.ok());
  const TerminalGlyphs glyphs;
  std::string ascii;
  for (int byte = 0x20; byte < 0x7F; ++byte) ascii += static_cast<char>(byte);
  EXPECT_EQ(glyphs.encode(ascii), ascii);
  EXPECT_EQ(glyphs.encode("caf\x82 x\x1b[41m\x01\x7F\xFF"), "caf? x?[41m???");
  EXPECT_EQ(glyphs.encode("a\0b"s), "a b");
  EXPECT_EQ(glyphs.wide("\x82\x1b" "a"), L"??a");
}

}  // namespace
}  // namespace xy
