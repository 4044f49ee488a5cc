#pragma once
// The closed width lines, kept whole beside the work table. A closed line can
// be longer than the LINE field holds (a long framed name joining a line of
// 229 name characters), so the field keeps only its first bytes; the table
// file still holds one record per width line, and the whole line is put back
// into the .tbl after the export.
#include <cstdint>
#include <vector>

#include "common/bytes.h"

namespace xy::afmwidth {

struct ClosedLine {
  Bytes whole;   // framed names, "=", width
  Bytes stored;  // what the LINE field holds of it, right-trimmed, as exported
};

class ClosedLines {
 public:
  // `record` closes a width line.
  void close(long record, ClosedLine line);
  // True when `record` closes a width line.
  bool closes(long record) const;
  // The line that `record` closes; nullptr when it closes none.
  const ClosedLine* line_of(long record) const;

  // After the pack that removed exactly the records closing no line: the
  // remaining records are numbered from 1 in their former order.
  void renumber_after_pack();

 private:
  // Per record number, 1 + the index in lines_ of the line it closes; 0 for
  // none. Looked up for every record, so a plain array rather than a tree.
  std::vector<std::uint32_t> line_by_record_;
  std::vector<ClosedLine> lines_;
};

// The exported LINE values, one per CR LF line, with each line that is the
// stored form of the matching entry of `in_export_order` replaced by the
// whole line. Other bytes pass unchanged.
Bytes restore_whole_lines(BytesView exported, const std::vector<ClosedLine>& in_export_order);

}  // namespace xy::afmwidth
