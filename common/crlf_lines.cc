#include "common/crlf_lines.h"

#include <algorithm>

namespace xy {

bool read_crlf_lines(Disk& disk, const std::string& name, int* err,
                     const std::function<void(BytesView)>& take_line) {
  auto file = disk.open_shared_read(name, err);
  if (!file) return false;
  auto left = static_cast<std::size_t>(file->size());
  Bytes window;          // the unfinished line, then the chunk read after it
  std::size_t scan = 0;  // where the search for the next CR LF goes on
  while (left > 0) {
    const std::size_t kept = window.size();
    window.resize(kept + std::min(kCrLfReadChunk, left));
    const long n = file->read(&window[kept], window.size() - kept, err);
    if (n < 0) return false;
    window.resize(kept + static_cast<std::size_t>(n));
    if (n == 0) break;
    left -= static_cast<std::size_t>(n);
    std::size_t start = 0;
    for (std::size_t end = window.find("\r\n", scan); end != Bytes::npos;
         end = window.find("\r\n", start)) {
      take_line(BytesView(window).substr(start, end - start));
      start = end + 2;
    }
    window.erase(0, start);
    // A CR at the end may begin a CR LF that the next chunk ends.
    scan = window.empty() ? 0 : window.size() - 1;
  }
  BytesView rest(window);
  if (!rest.empty() && rest.back() == '\x1A') rest.remove_suffix(1);
  if (!rest.empty()) take_line(rest);
  return true;
}

}  // namespace xy
