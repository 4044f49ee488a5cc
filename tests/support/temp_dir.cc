/*
 * Creates uniquely named temporary directories that every user can enter and removes them with
 * their contents on destruction, first restoring directory modes a test may have removed.
 * ScopedTempDirEnter adds a change of working directory into one and back. memory_temp_root picks
 * where such directories go.
 */
#include "tests/support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace xy::test {

ScopedTempDir::ScopedTempDir(const std::string& parent) {
  const std::filesystem::path root =
      parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
  std::string pattern = (root / "xyconv-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  chmod(path_.c_str(), 0755);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // Make everything removable again, whatever a test did to the modes.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Symlinks are skipped so no mode changes outside the tree.
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
  }
  chmod(path_.c_str(), 0755);
  std::filesystem::remove_all(path_, ec);
}

std::string ScopedTempDir::file(const std::string& name) const { return path_ + "/" + name; }

ScopedTempDirEnter::ScopedTempDirEnter(const std::string& parent) : dir_(parent) {
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.path());
}

// The body runs before dir_ is destroyed, so the process leaves the directory before it is
// removed.
ScopedTempDirEnter::~ScopedTempDirEnter() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
}

std::string memory_temp_root() {
  const char* shm = "/dev/shm";
  struct stat st;
  // /dev/shm must be a directory the test can create files in.
  if (stat(shm, &st) == 0 && S_ISDIR(st.st_mode) && access(shm, W_OK | X_OK) == 0) return shm;
  return std::filesystem::temp_directory_path().string();
}

}  // namespace xy::test
