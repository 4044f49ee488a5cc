#include "afmsubst/rls.h"

#include <string>

#include "afmsubst/escapes.h"
#include "common/output_wrap.h"
#include "common/replace_blocks.h"
#include "common/text.h"
#include "common/work_table.h"

namespace xy {

namespace {

// XyWrite's command frame around the "cia" (change invisible all) command.
constexpr BytesView kCommandOpen = "\xFF\x82\xAB";
constexpr BytesView kCommandClose = "\xFF\x82\x7F";

// The replace line of one record: the framed name, the literal as the
// replacement, the separators and the closing ";*;".
Bytes replace_line(BytesView NAME, BytesView SUBSTI) {
  Bytes line(kCommandOpen);
  line += "cia \\$";
  line += right_trim(NAME);
  // A blank literal trims to nothing, which FIX_XYCHR turns into "$\ \".
  line += FIX_XYCHR("$\\" + right_trim(SUBSTI) + "\\");
  line += kCommandClose;
  line += ";*;";
  return line;
}

// Turns every record into its replace line. The literal is cut out of the
// substitution entry first, because the line is made from it alone.
void make_replace_lines(WorkTable& table) {
  table.go_top();
  while (!table.eof()) {
    table.on_current([&] { table.store("SUBSTI", substring(table.field_view("SUBSTI"), 1, 1)); });
    table.on_current([&] {
      table.store("NAME", replace_line(table.field_view("NAME"), table.field_view("SUBSTI")));
    });
    // Only the backslash character's line holds "\ \\" (or a name that does);
    // it gets the bar as its separator.
    table.on_current([&] { table.store("NAME", FIX_BACKSLASH(table.field_view("NAME"))); },
                     [&] { return contains("\\ \\\\", table.field_view("NAME")); });
    table.skip(1);
  }
}

}  // namespace

void write_replace_routine(Run& run) {
  WorkTable& table = run.table;
  const std::string& OUTFILE3 = run.outfiles.at(2);

  make_replace_lines(table);
  // Records of codes up to 0 are still marked and give no line.
  table.export_delimited(OUTFILE3, {"NAME"});

  const Bytes TELA = "\r\n";
  const Bytes START_RPL = Bytes(kStartBlock) + TELA;
  const Bytes MERGE_LINES = Bytes(kTailOpeningLine) + TELA + Bytes(kMergeLoop);
  const Bytes END_RPL(kEndBlock);
  const Bytes MAIN_RPL = read_back(run.rt, OUTFILE3);
  write_output(run.rt, OUTFILE3, concat({START_RPL, MAIN_RPL, MERGE_LINES, END_RPL}));
}

}  // namespace xy
