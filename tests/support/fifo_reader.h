#pragma once
// A reader at a FIFO, as `cat fifo > got &` would be: a process of its own
// that opens the FIFO for reading (which waits until a writer opens it) and
// then reads until the end.
#include <sys/types.h>

#include <string>

namespace xy::test {

class FifoReader {
 public:
  // Starts the reader and returns once it waits in its opening of `path`.
  explicit FifoReader(const std::string& path);
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // True when the reader was seen waiting for a writer.
  bool waited() const { return waited_; }
  // Lets a reader that still waits go, as a writer that writes nothing does,
  // and returns everything that it read.
  std::string finish();

 private:
  std::string path_;
  pid_t pid_ = -1;
  int result_ = -1;  // the reader passes on what it reads through this pipe
  bool waited_ = false;
};

}  // namespace xy::test
