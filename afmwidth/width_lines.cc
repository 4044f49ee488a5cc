#include "afmwidth/width_lines.h"

#include <utility>

namespace xy::afmwidth {

void ClosedLines::close(long record, ClosedLine line) {
  by_record_[record] = std::move(line);
}

bool ClosedLines::closes(long record) const { return by_record_.count(record) != 0; }

const ClosedLine* ClosedLines::line_of(long record) const {
  const auto found = by_record_.find(record);
  return found == by_record_.end() ? nullptr : &found->second;
}

void ClosedLines::renumber_after_pack() {
  // The pack keeps the survivors' physical order, and the map is ordered by
  // the old record numbers: the n-th entry is now record n.
  std::map<long, ClosedLine> renumbered;
  long record = 0;
  for (auto& entry : by_record_) renumbered.emplace(++record, std::move(entry.second));
  by_record_ = std::move(renumbered);
}

Bytes restore_whole_lines(BytesView exported, const std::vector<ClosedLine>& in_export_order) {
  constexpr BytesView kLineEnd = "\r\n";
  Bytes result;
  result.reserve(exported.size());
  size_t index = 0;
  size_t start = 0;
  for (size_t end = exported.find(kLineEnd); end != BytesView::npos;
       end = exported.find(kLineEnd, start)) {
    const BytesView line = exported.substr(start, end - start);
    const bool known = index < in_export_order.size() && line == in_export_order[index].stored;
    result.append(known ? BytesView(in_export_order[index].whole) : line);
    result.append(kLineEnd);
    ++index;
    start = end + kLineEnd.size();
  }
  result.append(exported.substr(start));
  return result;
}

}  // namespace xy::afmwidth
