#include "encvector/encoding_routine.h"

#include "common/number.h"
#include "common/output_wrap.h"
#include "common/replace_blocks.h"
#include "common/text.h"
#include "encvector/clean_up_loop.h"
#include "encvector/enx_table.h"

namespace xy {
namespace {

using namespace std::string_view_literals;

// A replace line: kLineHead, the name, kNameEnd, the replacement text,
// kClosing. The head is the XyWrite command "CIA" between its frame codes.
constexpr BytesView kLineHead = "\xFF\x82\xAB" "CIA \\$"sv;
constexpr BytesView kNameEnd = "$\\"sv;
constexpr BytesView kClosing = "\\" "\xFF\x82\x7F" ";*;"sv;
static_assert(kClosing.size() == kClosingLength);

constexpr BytesView kNul = "\0"sv;

// What a name becomes: the bytes before its first "|", if it has one.
void cut_names_at_bar(WorkTable& table) {
  table.for_each(
      [&] {
        const BytesView name = table.field_view("PSNAME");
        table.store("PSNAME", substring(name, 1, first_position("|", name) - 1));
      },
      [&] { return contains("|", table.field_view("PSNAME")); });
}

// Puts the line head in front of every name, and turns every character number
// into its code character and the closing. The trim takes a blank code
// character away and leaves an empty replacement text.
void start_lines(WorkTable& table) {
  table.for_each([&] {
    table.store("PSNAME", Bytes(kLineHead) + table.field("PSNAME"));
    const Bytes number_token = substring(table.field_view("XYCHRNO"), 1, kCharacterNumberWidth);
    table.store("XYCHRNO",
                right_trim(code_character(number_from_text(number_token))) + Bytes(kClosing));
  });
}

// A character number whose code character is 0x00 (0, 256, none at all)
// gives an empty replacement text.
void drop_nul_characters(WorkTable& table) {
  table.for_each([&] { table.store("XYCHRNO", kClosing); },
                 [&] { return prefix_equal(table.field_view("XYCHRNO"), kNul); });
}

// A XyWrite code, where the line gives one, replaces the character.
void take_codes(WorkTable& table) {
  table.for_each(
      [&] { table.store("XYCHRNO", right_trim(table.field_view("XYCODE")) + Bytes(kClosing)); },
      [&] { return !is_blank(table.field_view("XYCODE")); });
}

// Joins name and replacement into the replace line; the field keeps what fits.
void finish_lines(WorkTable& table) {
  table.for_each([&] {
    table.store("PSNAME",
                right_trim(table.field_view("PSNAME")) + Bytes(kNameEnd) + table.field("XYCHRNO"));
  });
}

}  // namespace

void write_encoding_routine(Run& run, Site called_from) {
  RoutineScope scope(run.rt, "MAKE_RLN", called_from);
  WorkTable& table = run.table;
  const Bytes& routine_file = run.outfiles.at(0);

  table.open(kEnxTable);
  cut_names_at_bar(table);
  start_lines(table);
  drop_nul_characters(table);
  take_codes(table);
  finish_lines(table);
  OutputFile exported = table.export_to_wrap(routine_file, {"PSNAME"});

  Bytes replace_lines = read_back(run.rt, exported);
  // A backslash as replacement text cannot stand between backslash
  // separators: the backslash line gets vertical bars as its separators.
  replace_lines = replace_all(replace_lines, "\\$backslash$\\\\\\", "|$backslash$|\\|");
  // The blank's line, left with an empty replacement text, gets a blank and
  // the escaped bytes 0xFF and 0x00 in its place.
  const Bytes space_replacement = " \xFF" "FF" "\xFF" "00";
  replace_lines =
      replace_all(replace_lines, "\\$space$\\\\", "\\$space$\\" + space_replacement + "\\");
  // Every exported line ends in CR LF already; an empty export still gets
  // one line end, so that the tail opening line starts a line of its own.
  replace_lines = concat(
      {substring(replace_lines, 1, static_cast<long>(replace_lines.size()) - 2), kLineEnd});

  write_output(run.rt, exported,
               concat({kStartBlock, kLineEnd, replace_lines, kTailOpeningLine, kLineEnd,
                       kCleanUpLoopLine, kLineEnd, kMergeLoop, kEndBlock}));
}

}  // namespace xy
