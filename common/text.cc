#include "common/text.h"

#include <algorithm>

namespace xy {

namespace {

long length_of(BytesView t) { return static_cast<long>(t.size()); }

// Bytes skipped before a substring begins. Negative starts count back from
// the end, so -1 selects the last byte; a start before the first byte
// skips nothing.
long bytes_skipped(long start, long length) {
  if (start >= 1) return start - 1;
  if (start == 0) return 0;
  return std::max(0L, length + start);
}

bool is_left_trim_byte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

Bytes substring(BytesView t, long start, long count) {
  const long length = length_of(t);
  const long skipped = bytes_skipped(start, length);
  if (skipped >= length || count < 1) return Bytes();
  // Compared as a remainder so a huge count cannot overflow.
  const long taken = std::min(count, length - skipped);
  return Bytes(t.substr(skipped, taken));
}

Bytes substring(BytesView t, long start) {
  return substring(t, start, length_of(t));
}

long first_position(BytesView searched, BytesView t) {
  if (searched.empty() || searched.size() > t.size()) return 0;
  const size_t found = t.find(searched);
  return found == BytesView::npos ? 0 : static_cast<long>(found) + 1;
}

long last_position(BytesView searched, BytesView t) {
  if (searched.empty() || searched.size() > t.size()) return 0;
  const size_t found = t.rfind(searched);
  return found == BytesView::npos ? 0 : static_cast<long>(found) + 1;
}

bool contains(BytesView searched, BytesView t) {
  return first_position(searched, t) != 0;
}

bool prefix_equal(BytesView left, BytesView right) {
  return left.starts_with(right);
}

Bytes replace_all(BytesView t, BytesView searched, BytesView replacement) {
  if (searched.empty() || searched.size() > t.size()) return Bytes(t);
  Bytes result;
  result.reserve(t.size());
  size_t scanned = 0;
  for (size_t found = t.find(searched); found != BytesView::npos;
       found = t.find(searched, scanned)) {
    result.append(t.substr(scanned, found - scanned));
    result.append(replacement);
    scanned = found + searched.size();
  }
  result.append(t.substr(scanned));
  return result;
}

Bytes insert(BytesView t, long position, long delete_count,
             BytesView insertion) {
  const long length = length_of(t);
  // A position before the text or past its end appends the insertion.
  long kept = length;
  if (position == 0) {
    kept = 0;
  } else if (position >= 1 && position <= length) {
    kept = position - 1;
  }
  // A negative count takes out everything after the kept bytes.
  long removed = 0;
  if (delete_count > 0) {
    removed = std::min(delete_count, length - kept);
  } else if (delete_count < 0) {
    removed = length - kept;
  }
  Bytes result;
  result.reserve(t.size() + insertion.size());
  result.append(t.substr(0, kept));
  result.append(insertion);
  result.append(t.substr(kept + removed));
  return result;
}

Bytes left_pad(BytesView t, long width) {
  if (width <= 0) return Bytes();
  const long length = length_of(t);
  // A text that is too wide loses its right end, not its leading blanks.
  if (length >= width) return Bytes(t.substr(0, width));
  Bytes result(width - length, ' ');
  result.append(t);
  return result;
}

size_t right_trimmed_length(BytesView t) {
  // A field is mostly blank padding: step over it a block at a time rather
  // than a byte at a time.
  static constexpr BytesView kBlankBlock = "                ";
  size_t length = t.size();
  while (length >= kBlankBlock.size() &&
         t.substr(length - kBlankBlock.size(), kBlankBlock.size()) == kBlankBlock) {
    length -= kBlankBlock.size();
  }
  while (length > 0 && t[length - 1] == ' ') --length;
  return length;
}

Bytes right_trim(BytesView t) { return Bytes(t.substr(0, right_trimmed_length(t))); }

Bytes left_trim(BytesView t) {
  const auto first = std::find_if_not(t.begin(), t.end(), is_left_trim_byte);
  return Bytes(first, t.end());
}

Bytes full_trim(BytesView t) { return left_trim(right_trim(t)); }

bool is_blank(BytesView t) {
  return std::all_of(t.begin(), t.end(), is_left_trim_byte);
}

Bytes upper_case(BytesView t) {
  Bytes result(t);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

Bytes lower_case(BytesView t) {
  Bytes result(t);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

Bytes repeat(BytesView t, long count) {
  Bytes result;
  if (count < 1) return result;
  result.reserve(t.size() * static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) result.append(t);
  return result;
}

Bytes concat(std::initializer_list<BytesView> parts) {
  size_t size = 0;
  for (BytesView part : parts) size += part.size();
  Bytes result;
  result.reserve(size);
  for (BytesView part : parts) result.append(part);
  return result;
}

Bytes base_name(BytesView name) {
  // Both slashes separate directories; whichever stands later wins.
  const long separator = std::max(last_position("\\", name),
                                   last_position("/", name));
  if (separator != 0) return substring(name, separator + 1);
  // A drive letter without a directory: the first colon ends it.
  const long colon = first_position(":", name);
  if (colon != 0) return substring(name, colon + 1);
  return Bytes(name);
}

}  // namespace xy
