#include "afmwidth/width_table.h"

#include <string>
#include <vector>

#include "afmwidth/width.h"
#include "afmwidth/width_lines.h"
#include "common/metrics_line.h"
#include "common/number.h"
#include "common/output_wrap.h"
#include "common/text.h"
#include "common/work_table.h"

namespace xy::afmwidth {

namespace {

// A width line holds at least this many name characters before it is closed
// even though the next name has the same width.
constexpr long kLineNameChars = 230;

// Stores each record's scaled width and PostScript name.
void store_widths_and_names(WorkTable& table) {
  table.go_top();
  while (!table.eof()) {
    const Bytes width = scaled_width(width_text(table.field_view("LINE")));
    const Bytes name = postscript_name(table.field_view("LINE"));
    table.on_current([&] {
      table.store("WIDTH", width);
      table.store("NAME", unframed_name_field(name));
    });
    table.skip(+1);
  }
}

void build_width_index(WorkTable& table) {
  // "***" and blanks read as 0, so an overflowing width sorts among the zeros.
  table.build_index(kWidthIndexFile,
                    [&] { return number_from_text(table.field_view("WIDTH")).value(); });
}

void frame_names(WorkTable& table) {
  table.for_each([&] { table.store("NAME", framed_name_field(table.field_view("NAME"))); });
}

Bytes width_of_current(const WorkTable& table) {
  return "=" + full_trim(table.field_view("WIDTH"));
}

// Stores `line` into the current record and keeps it whole beside the table.
void close_line(WorkTable& table, ClosedLines& closed, const Bytes& line) {
  if (table.eof()) return;
  table.on_current([&] { table.store("LINE", line); });
  closed.close(table.recno(), {line, right_trim(table.field_view("LINE"))});
}

void store_unfinished(WorkTable& table, const Bytes& names) {
  table.on_current([&] { table.store("LINE", names); });
}

// Gathers consecutive records of one width, in width order, into width lines.
// A line takes a record only when its width is exactly the line's width.
ClosedLines group_into_width_lines(WorkTable& table) {
  ClosedLines closed;
  table.go_top();
  if (table.eof()) return closed;
  Bytes line_width = width_of_current(table);
  Bytes line_names = framed_name(table.field_view("NAME"));
  store_unfinished(table, line_names);
  for (table.skip(+1); !table.eof(); table.skip(+1)) {
    const Bytes width = width_of_current(table);
    const Bytes name = framed_name(table.field_view("NAME"));
    if (line_width == width && static_cast<long>(line_names.size()) < kLineNameChars) {
      line_names += name;
      store_unfinished(table, line_names);
    } else {
      table.skip(-1);
      close_line(table, closed, line_names + line_width);
      table.skip(+1);
      line_names = name;
      store_unfinished(table, line_names);
    }
    line_width = width;
  }
  table.go_bottom();
  const Bytes last_width = width_of_current(table);
  close_line(table, closed, line_names + last_width);
  return closed;
}

// Leaves one record per width line: the one that closes it.
void remove_unfinished_lines(WorkTable& table, ClosedLines& closed) {
  table.for_each([&] { table.mark_deleted(); }, [&] { return !closed.closes(table.recno()); });
  table.pack();
  closed.renumber_after_pack();
}

// WIDTH of the first width line that lists the space; three blanks when none.
Bytes space_width(WorkTable& table, const ClosedLines& closed) {
  table.locate([&] {
    const ClosedLine* line = closed.line_of(table.recno());
    return line != nullptr && contains("$space$", line->whole);
  });
  return table.field("WIDTH");
}

std::vector<ClosedLine> lines_in_width_order(WorkTable& table, const ClosedLines& closed) {
  std::vector<ClosedLine> lines;
  for (table.go_top(); !table.eof(); table.skip(+1)) {
    if (const ClosedLine* line = closed.line_of(table.recno())) lines.push_back(*line);
  }
  return lines;
}

}  // namespace

void write_width_table(Run& run, Site called_from) {
  RoutineScope scope(run.rt, "ANALYSIS", called_from);
  WorkTable& table = run.table;
  const Bytes& afm_file = run.input;
  const std::string table_file = run.outfiles.at(0);

  table.open("afm_data");
  keep_char_metrics_lines(table);
  store_widths_and_names(table);
  // Framing changes each record on its own and the index orders by width
  // alone, so the names are framed first, in record order: in width order
  // every record is a jump across the whole table.
  frame_names(table);
  build_width_index(table);
  ClosedLines closed = group_into_width_lines(table);
  remove_unfinished_lines(table, closed);
  const Bytes space_width_text = space_width(table, closed);
  const std::vector<ClosedLine> body_lines = lines_in_width_order(table, closed);
  OutputFile exported = table.export_to_wrap(table_file, {"LINE"});
  table.close();

  // The head: "WD:" with the input name up to its first dot in upper case,
  // then "SW=" with the blank's width.
  const Bytes module_name = upper_case(substring(afm_file, 1, first_position(".", afm_file) - 1));
  const Bytes width_lines = restore_whole_lines(read_back(run.rt, exported), body_lines);
  write_output(run.rt, exported,
               concat({"WD:", module_name, kLineEnd, "SW=", left_trim(space_width_text), kLineEnd,
                       width_lines, "ET", kLineEnd, ";", kLineEnd}));
}

}  // namespace xy::afmwidth
