#include "afmsubst/substitution_files.h"

#include <string>

#include "afmsubst/escapes.h"
#include "afmsubst/metrics_line.h"
#include "afmsubst/rls.h"
#include "common/number.h"
#include "common/output_wrap.h"
#include "common/text.h"
#include "common/work_table.h"

namespace xy {

namespace {

// The substitutions that every table starts with: the blank (written with
// 0x04, XyWrite's own mark for it) and the characters that PostScript
// strings and names treat specially.
const char* const kSubstitutionHead[] = {
    "SU:name", "\x04=\\040", "%=\\045", "(=\\050", ")=\\051", "/=\\057", "<=\\074",
    ">=\\076", "[=\\133",    "\\=\\134", "]=\\135", "{=\\173", "}=\\175",
};

// The characters of LINE from the third up to the first "; WX" after them;
// empty when the marker starts right there or is missing.
Bytes code_text_of(BytesView LINE) {
  const Bytes after_c = substring(LINE, 3);
  return substring(after_c, 1, first_position("; WX", after_c) - 1);
}

// Octal digits, with "0" in front of two of them so that codes 8 to 63 read
// as three-digit octal escapes; one digit (codes 1 to 7) stays one digit.
Bytes octal_representation(const Number& CHR_NO) {
  Bytes CHR_SUB = octal_text(CHR_NO);
  if (right_trim(CHR_SUB).size() == 2) CHR_SUB = insert(CHR_SUB, 1, 0, "0");
  return CHR_SUB;
}

// The decimal text in the width the code text gave it, padded or cut to 4
// and without its first character: three characters, right-aligned for the
// usual "C nnn ; WX" spacing.
Bytes decimal_position(const Number& CHR_NO) {
  return substring(left_pad(decimal_text(CHR_NO), 4), 2);
}

// Step 2: the substitution entry, the name and the decimal position of every
// character metrics line.
void derive_fields(WorkTable& table) {
  Number CHR_NO;
  Bytes CHR_LIT;
  Bytes CHR_SUB;
  Bytes CHR_NAME;
  table.go_top();
  while (!table.eof()) {
    const BytesView LINE = table.field_view("LINE");
    CHR_NO = number_from_text(code_text_of(LINE));
    CHR_LIT = code_character(CHR_NO);
    CHR_SUB = octal_representation(CHR_NO);
    CHR_NAME = postscript_name(LINE);
    table.on_current([&] {
      table.store("SUBSTI", CHR_LIT + "=\\" + CHR_SUB);
      table.store("NAME", substring(CHR_NAME + repeat(" ", 50), 1, 49));
      table.store("DEC_NO", decimal_position(CHR_NO));
    });
    table.skip(1);
  }
}

// Step 6: head and end line around the exported body, whose bytes that
// XyWrite would take as codes of its own become hex escapes.
void wrap_substitution_table(Run& run, const std::string& OUTFILE2) {
  const Bytes TELA = "\r\n";
  Bytes START_STR;
  for (const char* line : kSubstitutionHead) START_STR += line + TELA;
  const Bytes END_STR = "ET" + TELA;
  Bytes MAIN_STR = read_back(run.rt, OUTFILE2);
  MAIN_STR = FIX_3BYTE(MAIN_STR);
  write_output(run.rt, OUTFILE2, concat({START_STR, MAIN_STR, END_STR}));
}

}  // namespace

void ANALYSIS(Run& run, Site called_from) {
  RoutineScope scope(run.rt, "ANALYSIS", called_from);
  WorkTable& table = run.table;
  const std::string& OUTFILE1 = run.outfiles.at(0);
  const std::string& OUTFILE2 = run.outfiles.at(1);

  // 1. Only the character metrics lines stay, in input order.
  table.open("afm_data");
  keep_char_metrics_lines(table);

  // 2. Entry, name and decimal position per line.
  derive_fields(table);

  // 3. The documentation has a line for every character, codes up to 0 too.
  table.export_delimited(OUTFILE1, {"DEC_NO", "SUBSTI", "NAME"});

  // 4. Codes up to 0 have no octal representation and so no substitution;
  // they stay marked in the table, which keeps them out of later exports.
  table.for_each([&] { table.mark_deleted(); },
                 [&] { return right_trim(table.field_view("SUBSTI")).size() < 4; });

  // 5. Only the entries whose octal representation begins with 2 or 3 go
  // into the table: the upper half of the code page and the codes 2 and 3.
  table.export_delimited(OUTFILE2, {"SUBSTI"}, [&] {
    const BytesView SUBSTI = table.field_view("SUBSTI");
    return contains("=\\2", SUBSTI) || contains("=\\3", SUBSTI);
  });

  // 6. Head, body and end line.
  wrap_substitution_table(run, OUTFILE2);

  // 7. Pelvaro goes on to the replace routine.
  if (run.st_rls) write_replace_routine(run);
}

}  // namespace xy
