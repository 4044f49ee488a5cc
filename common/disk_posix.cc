// The Disk of this machine: POSIX files, with flock standing in for the
// exclusive opening that keeps two runs from spoiling each other's tables.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/disk.h"

namespace xy {
namespace {

class PosixFile : public DiskFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  std::size_t write(const char* data, std::size_t size, int* err) override {
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = ::write(fd_, data + done, size - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        *err = errno;
        break;
      }
      if (n == 0) {
        *err = ENOSPC;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  long read(char* data, std::size_t size, int* err) override {
    for (;;) {
      ssize_t n = ::read(fd_, data, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno == EINTR) continue;
      *err = errno;
      return -1;
    }
  }

  long long size() override {
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return st.st_size;
  }

  bool truncate(long long size, int* err) override {
    if (!seek(0, err)) return false;
    struct stat st;
    if (fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) return true;  // devices
    if (ftruncate(fd_, size) != 0) {
      *err = errno;
      return false;
    }
    return true;
  }

  std::string identity() override {
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
  }

  bool seek(long long offset, int* err) override {
    if (lseek(fd_, offset, SEEK_SET) < 0) {
      *err = errno;
      return errno == ESPIPE;  // a pipe or device has no position: fine
    }
    return true;
  }

 private:
  int fd_;
};

enum class Lock { None, Shared, Exclusive };

std::unique_ptr<DiskFile> open_file(const std::string& name, int flags, Lock lock, int* err) {
  if (name.empty()) {
    *err = ENOENT;
    return nullptr;
  }
  int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = errno;
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    *err = EISDIR;
    return nullptr;
  }
  if (lock == Lock::Exclusive && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *err = errno;
    ::close(fd);
    return nullptr;
  }
  // A reader lets other readers in but keeps out a file that someone holds
  // exclusively (a table that is open, possibly in this very run). Where the
  // file system has no locks, reading goes ahead.
  if (lock == Lock::Shared && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    *err = EWOULDBLOCK;
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd);
}

class PosixDisk : public Disk {
 public:
  std::unique_ptr<DiskFile> create_exclusive(const std::string& name, int* err) override {
    // The lock is taken before the file is emptied, so a file that another
    // run holds is left as it is.
    auto file = open_file(name, O_RDWR | O_CREAT, Lock::Exclusive, err);
    if (file && !file->truncate(0, err)) return nullptr;
    return file;
  }
  std::unique_ptr<DiskFile> open_exclusive(const std::string& name, int* err) override {
    return open_file(name, O_RDWR, Lock::Exclusive, err);
  }
  std::unique_ptr<DiskFile> open_shared_read(const std::string& name, int* err) override {
    return open_file(name, O_RDONLY, Lock::Shared, err);
  }
  std::unique_ptr<DiskFile> create_for_write(const std::string& name, int* err) override {
    return open_file(name, O_WRONLY | O_CREAT | O_TRUNC, Lock::None, err);
  }
  bool remove(const std::string& name) override { return ::unlink(name.c_str()) == 0; }
  bool list_directory(const std::string& dir, std::vector<std::string>* names) override {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    while (struct dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names->push_back(n);
    }
    closedir(d);
    return true;
  }
  bool is_regular_file(const std::string& name) override {
    struct stat st;
    return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }
  bool is_directory(const std::string& name) override {
    struct stat st;
    return stat(name.empty() ? "." : name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
};

}  // namespace

Disk& system_disk() {
  static PosixDisk disk;
  return disk;
}

}  // namespace xy
