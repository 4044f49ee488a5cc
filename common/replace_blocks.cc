#include "common/replace_blocks.h"

// Each XyWrite code stands in a literal of its own so that no hex escape
// can run on into a following letter or digit ("\xAE" "EI", not "\xAEEI").
// The converters never look into these bytes; they write them as they are.

namespace xy {

using namespace std::string_view_literals;

const BytesView kStartBlock =
    "\xFF\x82\xAB" "es 1" "\xFF\x82\x7F"
    "\xFF\x81\xAD" "\xFF\x80\xF1" ";*;"sv;

const BytesView kTailOpeningLine =
    "\xFF\x80\xF1"
    "\xFF\x82\xAB" "se  SW=" "\xFF\x82\x7F" ";*;"sv;

const BytesView kMergeLoop =
    // Line 1.
    "\xAE" "LBb" "\xAF"
    "\xFF\x82\xAB" "se/f  =" "\xFF\xC0\xB3" "\xFF\xC0\xCE" "\xFF\xC0\x9B"
    "\xFF\x82\x7F"
    "\xAE" "IF@not(" "\xAE" "ER" "\xAF" ")" "\xAF"
    "\xFF\x81\x3D" "\xFF\x80\x6B" ";*;"
    "\r\n"
    // Line 2.
    "\xFF\x82\xAB" "se  " "\xFF\xC0\x9B" "\xFF\x82\x7F"
    "\xFF\x82\x47" "\xAE" "SV01" "\xAF" "\xFF\x82\x95" "\xFF\x81\x3D"
    "\xFF\x82\xAB" "ch  " "\xAE" "PV01" "\xAF" " " "\xAE" "PV01" "\xAF"
    "\xFF\x82\x7F"
    "\xFF\x82\xAB" "wait" "\xFF\x82\x7F" ";*;"
    "\r\n"
    // Line 3.
    "\xAE" "SX02," "\xAE" "VA$WC" "\xAF" "\xAF"
    "\xAE" "IF" "\xAE" "PV02" "\xAF" ">1" "\xAF"
    "\xAE" "SX02," "\xAE" "PV02" "\xAF" "-1" "\xAF"
    "\xFF\x82\xAB" "ch/" "\xAE" "PV02" "\xAF" "  " "\xAE" "PV01" "\xAF"
    "\xFF\x82\x7F" ";*;"
    "\r\n"
    // Line 4: no line end, the end block follows it directly.
    "\xFF\x82\xAB" "wait" "\xFF\x82\x7F"
    "\xAE" "EI" "\xAF" "\xAE" "GLb" "\xAF" "\xAE" "EI" "\xAF"
    "\xFF\x80\xF1"sv;

const BytesView kEndBlock =
    "\xAE" "PRDone" "\xAF" "\xAE" "EX" "\xAF"sv;

}  // namespace xy
