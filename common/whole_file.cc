#include "common/whole_file.h"

namespace xy {

namespace {

enum class Read { Whole, EndedEarly, Failed };

// Reads `size` bytes from the start of the file into `text`, which holds as
// many as were read when it ends.
Read read_from_start(DiskFile& file, long long size, Bytes* text, FileFailure* failure) {
  text->clear();
  if (size <= 0) return Read::Whole;
  int err = 0;
  if (!file.seek(0, &err)) {
    if (failure) *failure = FileFailure{FileFailure::Kind::Read, err};
    return Read::Failed;
  }
  text->resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  Read result = Read::Whole;
  while (got < text->size()) {
    long n = file.read(&(*text)[got], text->size() - got, &err);
    if (n == 0) {
      result = Read::EndedEarly;
      break;
    }
    if (n < 0) {
      if (failure) *failure = FileFailure{FileFailure::Kind::Read, err};
      result = Read::Failed;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  text->resize(got);
  return result;
}

void drop_end_of_file_mark(Bytes& text) {
  if (!text.empty() && text.back() == kEndOfFile) text.pop_back();
}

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

Bytes read_whole_file(Disk& disk, const std::string& name, FileFailure* failure) {
  if (failure) *failure = FileFailure{};
  int err = 0;
  std::unique_ptr<DiskFile> file = disk.open_read_back(name, &err);
  if (!file) {
    if (failure) *failure = FileFailure{FileFailure::Kind::Open, err};
    return Bytes();
  }
  // Only what the file held when the read began: a writer that appends while
  // we read does not make the text longer, and one that cuts the file short
  // ends it early.
  Bytes text;
  read_from_start(*file, file->size(), &text, failure);
  drop_end_of_file_mark(text);
  return text;
}

Bytes read_written(DiskFile& file, long long written, FileFailure* failure) {
  if (failure) *failure = FileFailure{};
  const FileFailure mismatch{FileFailure::Kind::Mismatch, 0};
  if (file.size() != written) {
    if (failure) *failure = mismatch;
    return Bytes();
  }
  Bytes text;
  switch (read_from_start(file, written, &text, failure)) {
    case Read::Whole:
      drop_end_of_file_mark(text);
      return text;
    case Read::EndedEarly:
      if (failure) *failure = mismatch;
      return Bytes();
    case Read::Failed:
      return Bytes();
  }
  return Bytes();
}

bool write_whole_file(Disk& disk, const std::string& name, BytesView text, FileFailure* failure) {
  if (failure) *failure = FileFailure{};
  int err = 0;
  std::unique_ptr<DiskFile> file = disk.create_exclusive(name, OutputUse::ReadBack, &err);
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
