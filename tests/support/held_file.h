#pragma once
// A file held by "another program": an exclusive lock taken outside the Disk.
#include <string>

namespace xy::test {

// Creates the file when it is missing and locks it until destroyed. flock
// locks belong to the open file description, so an open by the code under
// test in this same process conflicts with it too.
class HeldFile {
 public:
  explicit HeldFile(const std::string& name);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  int fd_;
};

}  // namespace xy::test
