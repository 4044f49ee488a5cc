#pragma once
// An output that the run is making. The export creates it and holds it
// exclusively; whoever adds a head and a tail reads it back and writes it
// again through the same open file, and lets go of it only once the last
// byte, the end-of-file mark included, is written. So from its creation on,
// no other run can read the output half made or write into it, and no other
// file can take its name in between. An output that nobody means to finish
// is let go of when the object goes away.
#include <memory>
#include <string>
#include <utility>

#include "common/disk.h"

namespace xy {

class OutputFile {
 public:
  OutputFile() = default;
  // `file` is null when the creation gave up: the output is then only a name.
  // `written` is the number of bytes written into the file.
  OutputFile(std::string name, std::unique_ptr<DiskFile> file, long long written = 0)
      : name_(std::move(name)), file_(std::move(file)), written_(written) {}

  const std::string& name() const { return name_; }
  // The held file, or null.
  DiskFile* file() const { return file_.get(); }
  // What the held file must hold when it is read back.
  long long written() const { return written_; }
  // Closes the file, which lets other runs at it.
  void let_go() { file_.reset(); }

 private:
  std::string name_;
  std::unique_ptr<DiskFile> file_;
  long long written_ = 0;
};

}  // namespace xy
