#include "common/whole_file.h"

namespace xy {

Bytes read_whole_file(Disk& disk, const std::string& name, FileFailure* failure) {
  if (failure) *failure = FileFailure{};
  int err = 0;
  std::unique_ptr<DiskFile> file = disk.open_shared_read(name, &err);
  if (!file) {
    if (failure) *failure = FileFailure{FileFailure::Kind::Open, err};
    return Bytes();
  }
  // Only what the file held when it was opened: a writer that appends while
  // we read does not make the text longer.
  const long long size = file->size();
  Bytes text;
  if (size <= 0) return text;
  text.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < text.size()) {
    long n = file->read(&text[got], text.size() - got, &err);
    if (n <= 0) break;  // end of a file that shrank, or a failing read: keep what came
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  if (!text.empty() && text.back() == kEndOfFile) text.pop_back();
  return text;
}

bool write_whole_file(Disk& disk, const std::string& name, BytesView text, FileFailure* failure) {
  if (failure) *failure = FileFailure{};
  int err = 0;
  std::unique_ptr<DiskFile> file = disk.create_exclusive(name, &err);
  if (!file) {
    if (failure) *failure = FileFailure{FileFailure::Kind::Create, err};
    return false;
  }
  if (!text.empty() && file->write(text.data(), text.size(), &err) != text.size()) {
    // A text cut short gets no end-of-file mark, so it does not pass for whole.
    if (failure) *failure = FileFailure{FileFailure::Kind::Write, err};
    return false;
  }
  // The mark is part of the output: without it the file does not pass for whole.
  if (file->write(&kEndOfFile, 1, &err) != 1) {
    if (failure) *failure = FileFailure{FileFailure::Kind::Write, err};
    return false;
  }
  return true;
}

}  // namespace xy
