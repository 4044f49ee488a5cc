/*
 * Checks the three steps of reading an AFM character metrics line: the width text cut from between
 * "; WX" and "; N", its scaling into a three-character field, and the framing of the PostScript
 * name through the unframed and framed name fields. Each test runs a table of cases under
 * SCOPED_TRACE, so a failure names the input that caused it.
 */
#include "afmwidth/width.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace xy::afmwidth {
namespace {

// Pads a line with blanks to 256 bytes, the width of the line field that the tests hand to
// width_text.
Bytes line_field(const Bytes& line) { return line + repeat(" ", 256 - static_cast<long>(line.size())); }

TEST(WidthText, TakesTheTextBetweenWxAndN) {
  struct Case {
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"C 32 ; WX 250 ; N space ; B 0 0 0 0 ;", " 250 "},
      {"C -1 ; WX 500 ; N Euro ; B 0 0 0 0 ;", " 500 "},
      {"C 1 ; WX 278.5 ; N a ;", " 278.5 "},
      // The first "; N" after "; WX" ends it, even without a blank in front.
      {"C 1 ; WX 9; N a ;", " 9"},
      // No "; N" after "; WX": no width at all.
      {"C 1 ; WX 250", ""},
      {"C 1 ; N a ; WX 250", ""},
      // "; N" right after "; WX": empty.
      {"C 1 ; WX; N a ;", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(width_text(line_field(c.line)), c.expected);
  }
}

// Worked numbers: 250 × 0.17925 = 44.81 gives " 45"; 5576 gives 999.50, which rounds to 999; 5577
// gives 999.68, which rounds to 1000 and, as four digits, shows as "***". Below zero, -3 gives
// -0.54 and so " -1", while -556 gives -99.66, which rounds to -100 and is too wide.
TEST(ScaledWidth, IsTheAfmWidthTimes0_17925RoundedInThreeCharacters) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {" 0 ", "  0"},     {" 1 ", "  0"},       {" 2 ", "  0"},       {" -1 ", "  0"},
      {" -2 ", "  0"},    {" 3 ", "  1"},       {" 250 ", " 45"},     {" 278 ", " 50"},
      {" 444 ", " 80"},   {" 500 ", " 90"},     {" 556 ", "100"},     {" 667 ", "120"},
      {" 722 ", "129"},   {" 1000 ", "179"},    {" 2000 ", "359"},    {" 5576 ", "999"},
      {" 5577 ", "***"},  {" 6000 ", "***"},    {" 278.5 ", " 50"},   {" 722.5 ", "130"},
      {" -3 ", " -1"},    {" -6 ", " -1"},      {" -84 ", "-15"},     {" -555 ", "-99"},
      {" -556 ", "***"},  {"", "  0"},          {" abc ", "  0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("width text \"") + c.text + "\"");
    EXPECT_EQ(scaled_width(c.text), c.expected);
  }
}

TEST(NameFields, FramedNameByLengthOfThePostScriptName) {
  const Bytes n47 = repeat("x", 46) + "y";
  const Bytes n48 = repeat("x", 47) + "y";
  const Bytes n50 = repeat("x", 47) + "yzw";
  struct Case {
    Bytes name;
    Bytes framed;
  };
  const Case cases[] = {
      {"", "$$"},
      {"space", "$space$"},
      {" A", "$ A$"},
      {n47, "$" + n47 + "$"},
      {n48, "$" + n48},
      {repeat("x", 49), "$" + repeat("x", 48)},
      {n50, "$" + n48},
      // The 48 characters kept are right-trimmed.
      {repeat("x", 47) + " z", "$" + repeat("x", 47)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    // The unframed field is 49 characters, and framed_name then gets the 50-character field padded
    // out to the table's 60.
    const Bytes before = unframed_name_field(c.name);
    ASSERT_EQ(before.size(), 49u);
    // The table keeps NAME in 60 characters.
    const Bytes after = framed_name_field(before + repeat(" ", 11));
    ASSERT_EQ(after.size(), 50u);
    // A name of 47 characters keeps both dollars, and one of 48 loses the closing one. A longer
    // name is cut to 48 characters, and a leading blank survives while trailing ones go.
    EXPECT_EQ(framed_name(after + repeat(" ", 10)), c.framed);
  }
}

}  // namespace
}  // namespace xy::afmwidth
