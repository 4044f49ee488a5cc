#pragma once
// A fresh temporary directory that a test works in; removed afterwards.
#include <string>

namespace xy::test {

class ScopedTempDir {
 public:
  // Creates the directory (mode 0755, so an unprivileged user can enter it).
  ScopedTempDir();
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
  ScopedTempDirEnter();
  ~ScopedTempDirEnter();
  const std::string& path() const { return dir_.path(); }

 private:
  ScopedTempDir dir_;
  std::string previous_;
};

}  // namespace xy::test
