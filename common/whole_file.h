#pragma once
// Reading and writing a file whole, with the end-of-file mark 0x1A: a read
// drops one final 0x1A, a write appends one.
#include "common/bytes.h"
#include "common/disk.h"

namespace xy {

inline constexpr char kEndOfFile = '\x1A';

// What went wrong in a whole-file read or write; `os_error` is an errno value
// (0 for a file that does not hold what was written into it).
struct FileFailure {
  enum class Kind { None, Open, Read, Mismatch, Create, Write };
  Kind kind = Kind::None;
  int os_error = 0;
};

// They read back and rewrite outputs: a name that leads to anything but a
// plain file is not opened (EACCES).

// The bytes of the file without one final 0x1A; the empty text when the file
// cannot be opened or is empty, what came before a failing read.
Bytes read_whole_file(Disk& disk, const std::string& name, FileFailure* failure = nullptr);

// Replaces the file with `text` and one 0x1A; true when every byte of both
// was written.
bool write_whole_file(Disk& disk, const std::string& name, BytesView text,
                      FileFailure* failure = nullptr);

// The same write on a file that is open already, from its start.
bool write_whole(DiskFile& file, BytesView text, FileFailure* failure = nullptr);

// Reads back a file into which `written` bytes were written, without one
// final 0x1A. A file that holds another number of bytes, or ends before all
// of them are read, does not hold what was written: Mismatch, and the empty
// text, so that nothing less than the whole is ever taken for it.
Bytes read_written(DiskFile& file, long long written, FileFailure* failure = nullptr);

}  // namespace xy
