#include "afmsubst/substitution_files.h"

#include <string>

#include "afmsubst/escapes.h"
#include "afmsubst/replace_routine.h"
#include "common/metrics_line.h"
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

// The characters of a LINE value from the third up to the first "; WX"
// after them; empty when the marker starts right there or is missing.
Bytes code_text_of(BytesView line) {
  const Bytes after_c = substring(line, 3);
  return substring(after_c, 1, first_position("; WX", after_c) - 1);
}

// Octal digits, with "0" in front of two of them so that codes 8 to 63 read
// as three-digit octal escapes; one digit (codes 1 to 7) stays one digit.
Bytes octal_representation(const Number& code) {
  Bytes octal = octal_text(code);
  if (right_trim(octal).size() == 2) octal = insert(octal, 1, 0, "0");
  return octal;
}

// The decimal text in the width the code text gave it, padded or cut to 4
// and without its first character: three characters, right-aligned for the
// usual "C nnn ; WX" spacing.
Bytes decimal_position(const Number& code) {
  return substring(left_pad(decimal_text(code), 4), 2);
}

// The substitution entry ("literal=\octal"), the name and the decimal
// position of every character metrics line.
void derive_fields(WorkTable& table) {
  Number code;
  Bytes literal;
  Bytes octal;
  Bytes name;
  table.go_top();
  while (!table.eof()) {
    const BytesView line = table.field_view("LINE");
    code = number_from_text(code_text_of(line));
    literal = code_character(code);
    octal = octal_representation(code);
    name = postscript_name(line);
    table.on_current([&] {
      table.store("SUBSTI", literal + "=\\" + octal);
      table.store("NAME", substring(name + repeat(" ", 50), 1, 49));
      table.store("DEC_NO", decimal_position(code));
    });
    table.skip(1);
  }
}

// Wraps the exported entries in the head and the end line of a substitution
// table; their bytes that XyWrite would take as codes of its own become hex
// escapes.
void wrap_substitution_table(Run& run, OutputFile& exported) {
  Bytes head;
  for (const char* line : kSubstitutionHead) head.append(line).append(kLineEnd);
  const Bytes entries = escape_substitution_codes(read_back(run.rt, exported));
  write_output(run.rt, exported, concat({head, entries, "ET", kLineEnd}));
}

}  // namespace

void write_substitution_files(Run& run, Site called_from) {
  RoutineScope scope(run.rt, "ANALYSIS", called_from);
  WorkTable& table = run.table;
  const std::string& documentation_file = run.outfiles.at(0);
  const std::string& table_file = run.outfiles.at(1);

  // Only the character metrics lines stay, in input order.
  table.open("afm_data");
  keep_char_metrics_lines(table);

  derive_fields(table);

  // The documentation has a line for every character, codes up to 0 too.
  table.export_delimited(documentation_file, {"DEC_NO", "SUBSTI", "NAME"});

  // Codes up to 0 have no octal representation and so no substitution;
  // they stay marked in the table, which keeps them out of later exports.
  table.for_each([&] { table.mark_deleted(); },
                 [&] { return right_trim(table.field_view("SUBSTI")).size() < 4; });

  // Only the entries whose octal representation begins with 2 or 3 go
  // into the table: the upper half of the code page and the codes 2 and 3.
  OutputFile exported = table.export_to_wrap(table_file, {"SUBSTI"}, [&] {
    const BytesView entry = table.field_view("SUBSTI");
    return contains("=\\2", entry) || contains("=\\3", entry);
  });

  wrap_substitution_table(run, exported);

  if (run.writes_replace_routine) write_replace_routine(run);
}

}  // namespace xy
