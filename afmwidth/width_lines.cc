/*
 * Keeps track of which work-table record closes each width line and stores those lines at full
 * length. After the export, restore_whole_lines puts them back into the text in place of the cut
 * values.
 */
#include "afmwidth/width_lines.h"

#include <utility>

namespace xy::afmwidth {

void ClosedLines::close(long record, ClosedLine line) {
  // Record numbers below 1 are ignored, so record 0 never takes a line.
  if (record < 1) return;
  const auto at = static_cast<std::size_t>(record);
  if (at >= line_by_record_.size()) line_by_record_.resize(at + 1, 0);
  // If a record closes a second time, its line is replaced where it is, and the number of lines
  // stays the same.
  if (line_by_record_[at] != 0) {
    lines_[line_by_record_[at] - 1] = std::move(line);
    return;
  }
  lines_.push_back(std::move(line));
  line_by_record_[at] = static_cast<std::uint32_t>(lines_.size());
}

bool ClosedLines::closes(long record) const { return line_of(record) != nullptr; }

const ClosedLine* ClosedLines::line_of(long record) const {
  if (record < 1 || static_cast<std::size_t>(record) >= line_by_record_.size()) return nullptr;
  const std::uint32_t index = line_by_record_[static_cast<std::size_t>(record)];
  return index == 0 ? nullptr : &lines_[index - 1];
}

// Example: records 7, 2 and 4 closed in that order get indexes 1, 2 and 3. After renumbering,
// record 1 maps to 2, record 2 to 3 and record 3 to 1. lines_ itself does not change.
void ClosedLines::renumber_after_pack() {
  // The pack keeps the survivors' physical order: the n-th closing record in
  // record order is now record n.
  std::vector<std::uint32_t> renumbered(1, 0);
  for (std::size_t record = 1; record < line_by_record_.size(); ++record) {
    if (line_by_record_[record] != 0) renumbered.push_back(line_by_record_[record]);
  }
  line_by_record_ = std::move(renumbered);
}

Bytes restore_whole_lines(BytesView exported, const std::vector<ClosedLine>& in_export_order) {
  Bytes result;
  result.reserve(exported.size());
  size_t index = 0;
  size_t start = 0;
  for (size_t end = exported.find(kLineEnd); end != BytesView::npos;
       end = exported.find(kLineEnd, start)) {
    const BytesView line = exported.substr(start, end - start);
    // Lines are matched by position: the n-th exported line is checked against entry n only. index
    // moves on for every line, whether or not it matched.
    const bool known = index < in_export_order.size() && line == in_export_order[index].stored;
    result.append(known ? BytesView(in_export_order[index].whole) : line);
    result.append(kLineEnd);
    ++index;
    start = end + kLineEnd.size();
  }
  // Bytes after the last CR LF are not a complete line and are appended as they are.
  result.append(exported.substr(start));
  return result;
}

}  // namespace xy::afmwidth
