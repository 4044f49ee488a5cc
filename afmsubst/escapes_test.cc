/*
 * Checks each of the three byte rewrites against labelled input and expected output. Most tests go
 * through a table of cases that expect_all runs one by one. Inputs are built with the s suffix, so
 * a string keeps embedded 0x00 bytes and its full length.
 */
#include "afmsubst/escapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xy {
namespace {

using namespace std::string_literals;

struct Case {
  const char* what;
  Bytes in;
  Bytes out;
};

// SCOPED_TRACE adds the case label to any failure, so a wrong case is named even though every case
// runs through the same EXPECT_EQ.
void expect_all(Bytes (*rewrite)(BytesView), const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rewrite(c.in), c.out);
  }
}

TEST(EscapeSubstitutionCodesTest, EscapesTheSixBytesOnce) {
  expect_all(escape_substitution_codes, {
      {"0xFF first, so later escapes stay single", "\xFF~\xAE"s,
       "\xFF" "FF" "\xFF" "7E" "\xFF" "AE"s},
      {"0xFD 0xFE 0xAF, 0x80 passes", "\xFD\xFE\xAF\x80" "A"s,
       "\xFF" "FD" "\xFF" "FE" "\xFF" "AF" "\x80" "A"s},
      {"empty", ""s, ""s},
      {"nothing to escape", "A=\\101\r\n"s, "A=\\101\r\n"s},
      {"control bytes pass", "\x00\x0A\x0D\x1A\x1B\x08"s, "\x00\x0A\x0D\x1A\x1B\x08"s},
      {"upper bytes other than the six pass", "\x80\xA1\xAD\xB0\xFC"s, "\x80\xA1\xAD\xB0\xFC"s},
      {"a .sub body", "\xA1=\\241\r\n\xAE=\\256\r\n\xFF=\\377\r\n"s,
       "\xA1=\\241\r\n\xFF" "AE=\\256\r\n\xFF" "FF=\\377\r\n"s},
  });
}

TEST(EscapeReplacementCodesTest, EscapesEachListedByte) {
  // The 14 bytes and the 14 entries of hex must stay in the same order, because entry i of hex is
  // the escape expected for byte i.
  const Bytes escaped = "\xFF\x00\x08\x09\x0A\x0D\x11\x1A\x1B~\xAE\xAF\xFD\xFE"s;
  const char* const hex[] = {"FF", "00", "08", "09", "0A", "0D", "11",
                             "1A", "1B", "7E", "AE", "AF", "FD", "FE"};
  for (size_t i = 0; i < escaped.size(); ++i) {
    SCOPED_TRACE(hex[i]);
    // Each byte is placed between "$\" and "\" as in a replace line, so the test also checks that
    // the separators around an escape are left alone.
    EXPECT_EQ(escape_replacement_codes("$\\"s + escaped[i] + "\\"), "$\\\xFF"s + hex[i] + "\\");
  }
}

TEST(EscapeReplacementCodesTest, Table) {
  expect_all(escape_replacement_codes, {
      {"plain literal", "$\\A\\"s, "$\\A\\"s},
      {"blank literal trimmed away", "$\\\\"s, "$\\ \\"s},
      {"backslash literal", "$\\\\\\"s, "$\\ \\\\"s},
      {"pairs never overlap", "\\\\\\\\"s, "\\ \\\\ \\"s},
      {"tilde escaped once", "~"s, "\xFF" "7E"s},
      {"0x01 to 0x07 pass", "\x01\x02\x03\x04\x05\x06\x07"s, "\x01\x02\x03\x04\x05\x06\x07"s},
      {"other bytes pass", "\x0B\x0C\x0E\x10\x12\x1C\x7F\x80\xA1\xFC"s,
       "\x0B\x0C\x0E\x10\x12\x1C\x7F\x80\xA1\xFC"s},
      {"empty", ""s, ""s},
  });
}

TEST(BarSeparatedBackslashLineTest, Table) {
  expect_all(bar_separated_backslash_line, {
      {"the backslash character's line",
       "\xFF\x82\xAB" "cia \\$backslash$\\ \\\\\xFF\x82\x7F;*;"s,
       "\xFF\x82\xAB" "cia |$backslash$|\\|\xFF\x82\x7F;*;"s},
      {"backslashes in the name become bars too", "cia \\$a\\b$\\ \\\\"s, "cia |$a|b$|\\|"s},
      {"blank padding stays", "$\\ \\\\   "s, "$|\\|   "s},
      {"a lone backslash", "\\"s, "|"s},
      {"no backslash", "cia $A$"s, "cia $A$"s},
      {"empty", ""s, ""s},
  });
}

}  // namespace
}  // namespace xy
