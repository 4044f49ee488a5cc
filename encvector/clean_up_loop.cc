#include "encvector/clean_up_loop.h"

// As in the shared blocks, every XyWrite code stands in a literal of its own
// so that no hex escape runs on into a following letter.

namespace xy {

using namespace std::string_view_literals;

const BytesView kCleanUpLoopLine =
    "\xAE" "LBa" "\xAF"
    "\xFF\x82\xAB" "ch  " "\xFF\xC0\x9B" "=" "\xFF\xC0\xB3" "\xFF\xC0\xCE"
    "\xFF\xC0\x9B" " " "\xFF\xC0\x9B" "\xFF\x82\x7F"
    "\xAE" "IF@not(" "\xAE" "ER" "\xAF" ")" "\xAF"
    "\xFF\x82\xAB" "wait" "\xFF\x82\x7F"
    "\xAE" "GLa" "\xAF" "\xAE" "EI" "\xAF" ";*;"sv;

}  // namespace xy
