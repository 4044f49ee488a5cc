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
#include "common/signals.h"

namespace xy {
namespace {

// How often a scratch file is opened anew when the run that held it deleted
// it between our opening and our lock.
constexpr int kLockAttempts = 100;

std::string identity_of(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

class PosixFile : public DiskFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  int fd() const { return fd_; }

  // A signal cuts short a write that waits (to a pipe no one reads): with
  // EINTR, or after part of the bytes. After an interrupt the rest is not
  // waited for; the short write goes to the handler, which ends the run.
  std::size_t write(const char* data, std::size_t size, int* err) override {
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = ::write(fd_, data + done, size - done);
      if (n < 0 && errno != EINTR) {
        *err = errno;
        break;
      }
      if (n == 0) {
        *err = ENOSPC;
        break;
      }
      if (n > 0) done += static_cast<std::size_t>(n);
      if (done < size && cancel_requested()) {
        *err = EINTR;
        break;
      }
    }
    return done;
  }

  long read(char* data, std::size_t size, int* err) override {
    for (;;) {
      ssize_t n = ::read(fd_, data, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno == EINTR && !cancel_requested()) continue;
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
    if (fstat(fd_, &st) != 0) return std::string();
    return identity_of(st);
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

// Opens `name`; a directory is refused. No lock is taken yet.
std::unique_ptr<PosixFile> open_plain(const std::string& name, int flags, int* err) {
  if (name.empty()) {
    *err = ENOENT;
    return nullptr;
  }
  int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = errno;
    return nullptr;
  }
  auto file = std::make_unique<PosixFile>(fd);
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    *err = EISDIR;
    return nullptr;
  }
  return file;
}

bool take_lock(PosixFile& file, Lock lock, int* err) {
  if (lock == Lock::Exclusive && flock(file.fd(), LOCK_EX | LOCK_NB) != 0) {
    *err = errno;
    return false;
  }
  // A reader lets other readers in but keeps out a file that someone holds
  // exclusively (a table that is open, possibly in this very run). Where the
  // file system has no locks, reading goes ahead.
  if (lock == Lock::Shared && flock(file.fd(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    *err = EWOULDBLOCK;
    return false;
  }
  return true;
}

// The type bits of what the name leads to now, links followed; 0 when it
// leads nowhere (or cannot be looked at: the opening then tells why).
mode_t kind_of(const std::string& name) {
  struct stat st;
  return !name.empty() && stat(name.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// True (with EACCES) when the name leads to something that is not a plain
// file. A name that leads nowhere is left to the opening.
bool leads_to_no_plain_file(const std::string& name, int* err) {
  const mode_t kind = kind_of(name);
  if (kind == 0 || kind == S_IFREG) return false;
  *err = EACCES;
  return true;
}

// False (with EACCES) when the file, opened without waiting, is not a plain
// file; a plain file goes back to reads and writes that wait as usual.
bool is_plain(PosixFile& file, int* err) {
  struct stat st;
  if (fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *err = EACCES;
    return false;
  }
  const int flags = fcntl(file.fd(), F_GETFL);
  if (flags >= 0) fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK);
  return true;
}

class PosixDisk : public Disk {
 public:
  std::unique_ptr<DiskFile> create_scratch(const std::string& name, int* err) override {
    auto file = hold_scratch(name, O_RDWR | O_CREAT, err);
    if (file && !file->truncate(0, err)) return nullptr;
    return file;
  }

  std::unique_ptr<DiskFile> open_scratch(const std::string& name, int* err) override {
    return hold_scratch(name, O_RDWR, err);
  }

  bool remove_scratch(const std::string& name, DiskFile& held) override {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0 || identity_of(st) != held.identity()) return false;
    return ::unlink(name.c_str()) == 0;
  }

  std::unique_ptr<DiskFile> open_shared_read(const std::string& name, int* err) override {
    auto file = open_plain(name, O_RDONLY, err);
    if (file && !take_lock(*file, Lock::Shared, err)) return nullptr;
    return file;
  }

  std::unique_ptr<DiskFile> open_read_back(const std::string& name, int* err) override {
    if (leads_to_no_plain_file(name, err)) return nullptr;
    // Without waiting: should the name have turned into a FIFO meanwhile,
    // the opening does not wait for a writer, and the check below refuses it.
    auto file = open_plain(name, O_RDONLY | O_NONBLOCK, err);
    if (!file || !is_plain(*file, err) || !take_lock(*file, Lock::Shared, err)) return nullptr;
    return file;
  }

  // The file is emptied only once it is held and known to be neither the
  // input nor another output of the run.
  std::unique_ptr<DiskFile> create_exclusive(const std::string& name, OutputUse use,
                                             int* err) override {
    if (use == OutputUse::ReadBack && leads_to_no_plain_file(name, err)) return nullptr;
    // Opened for reading as well, a FIFO would not wait for its reader, and
    // what is written into it would be lost with nobody there. An output that
    // is read back is opened without waiting, so that a FIFO put in its place
    // meanwhile holds nothing up before the check below refuses it.
    const int access = use == OutputUse::ReadBack   ? O_RDWR | O_NONBLOCK
                       : kind_of(name) == S_IFIFO ? O_WRONLY
                                                  : O_RDWR;
    auto file = open_plain(name, access | O_CREAT, err);
    if (!file) {
      // A socket cannot be opened at all.
      if (*err == ENXIO && kind_of(name) == S_IFSOCK) *err = EACCES;
      return nullptr;
    }
    if (use == OutputUse::ReadBack && !is_plain(*file, err)) return nullptr;
    // A lock on a device would reach every run on the machine that writes to
    // it (/dev/null, say), and a device or a FIFO keeps nothing to be read
    // half made: only a plain file is held.
    struct stat st;
    const Lock lock = fstat(file->fd(), &st) == 0 && S_ISREG(st.st_mode) ? Lock::Exclusive
                                                                           : Lock::None;
    if (!take_lock(*file, lock, err) || is_guarded(*file, err) ||
        is_earlier_output(*file, name, err) || !file->truncate(0, err)) {
      return nullptr;
    }
    if (guarding_) outputs_.push_back({name, file->identity()});
    return file;
  }

  void guard_input(const std::string& name) override {
    struct stat st;
    guarding_ = !name.empty();
    guarded_ = guarding_ && stat(name.c_str(), &st) == 0 ? identity_of(st) : std::string();
    outputs_.clear();
  }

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

 private:
  // True (with EACCES) when `file` is the run's input.
  bool is_guarded(PosixFile& file, int* err) {
    if (guarded_.empty() || file.identity() != guarded_) return false;
    *err = EACCES;
    return true;
  }

  // True (with EACCES) when `file` is an output that the run has created
  // under another name, through a symbolic or a hard link. Only while that
  // name still leads to it: a file deleted since may have left its number to
  // a new one.
  bool is_earlier_output(PosixFile& file, const std::string& name, int* err) {
    const std::string identity = file.identity();
    for (const CreatedOutput& earlier : outputs_) {
      if (earlier.name == name || earlier.identity != identity) continue;
      struct stat st;
      if (stat(earlier.name.c_str(), &st) == 0 && identity_of(st) == identity) {
        *err = EACCES;
        return true;
      }
    }
    return false;
  }

  // Opens and locks a scratch file that is a plain file under this name alone.
  // A run that held the file may delete it between our opening and our lock;
  // the name then leads to a new file (or none), and the opening starts over.
  std::unique_ptr<DiskFile> hold_scratch(const std::string& name, int flags, int* err) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
      auto file = open_plain(name, flags | O_NOFOLLOW, err);
      if (!file) {
        // A symbolic link, or a socket (which cannot be opened at all): no plain file.
        if (*err == ELOOP || *err == ENXIO) *err = EACCES;
        return nullptr;
      }
      struct stat st;
      if (fstat(file->fd(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) {
        *err = EACCES;
        return nullptr;
      }
      if (!take_lock(*file, Lock::Exclusive, err)) return nullptr;
      struct stat now;
      if (lstat(name.c_str(), &now) != 0 || identity_of(now) != identity_of(st)) continue;
      if (is_guarded(*file, err)) return nullptr;
      return file;
    }
    *err = EWOULDBLOCK;
    return nullptr;
  }

  struct CreatedOutput {
    std::string name;
    std::string identity;
  };

  bool guarding_ = false;
  std::string guarded_;  // identity of the run's input; empty for none
  std::vector<CreatedOutput> outputs_;  // created while guarding, in order
};

}  // namespace

std::unique_ptr<Disk> make_system_disk() { return std::make_unique<PosixDisk>(); }

Disk& system_disk() {
  static const std::unique_ptr<Disk> disk = make_system_disk();
  return *disk;
}

}  // namespace xy
