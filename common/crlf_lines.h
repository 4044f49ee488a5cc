#pragma once
// The lines of a text file whose lines end at CR LF alone, as the imports
// read them: a chunk at a time, so that an input of a million lines never has
// to be held whole.
#include <cstddef>
#include <functional>
#include <string>

#include "common/bytes.h"
#include "common/disk.h"

namespace xy {

// How much is read at a time; a line may be longer than that.
inline constexpr std::size_t kCrLfReadChunk = std::size_t{1} << 20;

// Hands `take_line` the lines of the file `name` in order, without their line
// ends: a line ends only at CR LF (a CR or an LF alone is data); one 0x1A as
// the very last byte is no data; bytes after the last CR LF form a last line.
// Reads as much as the file held when it was opened. A line's view is valid
// only during its call. False, with *err, when the file cannot be opened or
// read; the lines handed over before a failed read stay handed over.
bool read_crlf_lines(Disk& disk, const std::string& name, int* err,
                     const std::function<void(BytesView)>& take_line);

}  // namespace xy
