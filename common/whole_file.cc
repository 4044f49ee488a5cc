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
  return read_whole(*file, failure);
}

Bytes read_whole(DiskFile& file, FileFailure* failure) {
  if (failure) *failure = FileFailure{};
  int err = 0;
  // Only what the file held when the read began: a writer that appends while
  // we read does not make the text longer.
  const long long size = file.size();
  Bytes text;
  if (size <= 0) return text;
  if (!file.seek(0, &err)) {
    if (failure) *failure = FileFailure{FileFailure::Kind::Read, err};
    return text;
  }
  text.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < text.size()) {
    long n = file.read(&text[got], text.size() - got, &err);
    if (n == 0) break;  // the end of a file that shrank meanwhile
    if (n < 0) {
      if (failure) *failure = FileFailure{FileFailure::Kind::Read, err};
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  if (!text.empty() && text.back() == kEndOfFile) text.pop_back();
  return text;
}

namespace {

// From where the file stands: the text, then the mark.
bool write_text_and_mark(DiskFile& file, BytesView text, FileFailure* failure) {
  int err = 0;
  if (!text.empty() && file.write(text.data(), text.size(), &err) != text.size()) {
    // A text cut short gets no end-of-file mark, so it does not pass for whole.
    if (failure) *failure = FileFailure{FileFailure::Kind::Write, err};
    return false;
  }
  // The mark is part of the output: without it the file does not pass for whole.
  if (file.write(&kEndOfFile, 1, &err) != 1) {
    if (failure) *failure = FileFailure{FileFailure::Kind::Write, err};
    return false;
  }
  return true;
}

}  // namespace

bool write_whole_file(Disk& disk, const std::string& name, BytesView text, FileFailure* failure) {
  if (failure) *failure = FileFailure{};
  int err = 0;
  std::unique_ptr<DiskFile> file = disk.create_exclusive(name, &err);
  if (!file) {
    if (failure) *failure = FileFailure{FileFailure::Kind::Create, err};
    return false;
  }
  return write_text_and_mark(*file, text, failure);
}

bool write_whole(DiskFile& file, BytesView text, FileFailure* failure) {
  if (failure) *failure = FileFailure{};
  int err = 0;
  // Emptying the file is what creating it does to an existing one.
  if (!file.truncate(0, &err)) {
    if (failure) *failure = FileFailure{FileFailure::Kind::Create, err};
    return false;
  }
  return write_text_and_mark(file, text, failure);
}

}  // namespace xy
