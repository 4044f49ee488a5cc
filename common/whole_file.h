#pragma once
// Reading and writing a file whole, with the end-of-file mark 0x1A: a read
// drops one final 0x1A, a write appends one.
#include "common/bytes.h"
#include "common/disk.h"

namespace xy {

inline constexpr char kEndOfFile = '\x1A';

// What went wrong in a whole-file read or write; `os_error` is an errno value.
struct FileFailure {
  enum class Kind { None, Open, Read, Create, Write };
  Kind kind = Kind::None;
  int os_error = 0;
};

// The bytes of the file without one final 0x1A; the empty text when the file
// cannot be opened or is empty, what came before a failing read.
Bytes read_whole_file(Disk& disk, const std::string& name, FileFailure* failure = nullptr);

// Replaces the file with `text` and one 0x1A; true when every byte of both
// was written.
bool write_whole_file(Disk& disk, const std::string& name, BytesView text,
                      FileFailure* failure = nullptr);

// The same on a file that is open already, from its start.
Bytes read_whole(DiskFile& file, FileFailure* failure = nullptr);
bool write_whole(DiskFile& file, BytesView text, FileFailure* failure = nullptr);

}  // namespace xy
