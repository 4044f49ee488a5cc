#pragma once
// The one private directory that a fuzz target runs all its inputs in: made
// and entered on first use, emptied after each input, removed at exit. The
// converters work in the current directory, so every input starts from the
// same empty one.
#include <string>
#include <vector>

#include "common/bytes.h"

namespace xy::fuzz {

// Runs one input in the work directory: changes into it (making it first
// when needed) and, at the end of the scope, empties it and changes back, so
// that the fuzzer finds its own files under the paths it was given.
class InWorkDir {
 public:
  InWorkDir();
  ~InWorkDir();
  InWorkDir(const InWorkDir&) = delete;
  InWorkDir& operator=(const InWorkDir&) = delete;

 private:
  int previous_dir_;
};

// Writes a file of the current directory, replacing it.
void write_file(const std::string& name, BytesView bytes);

// The bytes of a file of the current directory; false when it cannot be read.
bool read_file(const std::string& name, Bytes* bytes);

// The names in the current directory, sorted, without "." and "..".
std::vector<std::string> list_files();

}  // namespace xy::fuzz
