#pragma once
// A fresh temporary directory that a test works in; removed afterwards.
#include <string>

namespace xy::test {

class ScopedTempDir {
 public:
  // Creates the directory (mode 0755, so an unprivileged user can enter it)
  // in `parent`, by default the system's temporary directory.
  explicit ScopedTempDir(const std::string& parent = "");
  // Removes it with everything in it.
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// Changes into a fresh temporary directory for the lifetime of the object and
// back afterwards (for in-process tests of the table and the file layer).
class ScopedTempDirEnter {
 public:
  explicit ScopedTempDirEnter(const std::string& parent = "");
  ~ScopedTempDirEnter();
  const std::string& path() const { return dir_.path(); }

 private:
  ScopedTempDir dir_;
  std::string previous_;
};

// Where tests that create and delete many thousands of small files make their
// directories: /dev/shm where the machine has it (a file system in memory,
// with the same locks), else the system's temporary directory.
std::string memory_temp_root();

}  // namespace xy::test
