#pragma once
// The file system as the converters see it. Everything that touches a file
// goes through a Disk, so that tests can make any single operation fail.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace xy {

// An open file. Closing releases its lock.
class DiskFile {
 public:
  virtual ~DiskFile() = default;
  // Returns the number of bytes written; on a short write *err holds errno.
  virtual std::size_t write(const char* data, std::size_t size, int* err) = 0;
  // Returns the number of bytes read (0 at the end); -1 with *err on failure.
  virtual long read(char* data, std::size_t size, int* err) = 0;
  // Size of the file now; 0 for anything that is not a regular file.
  virtual long long size() = 0;
  // Moves to the start and cuts the file to `size` bytes.
  virtual bool truncate(long long size, int* err) = 0;
  virtual bool seek(long long offset, int* err) = 0;
  // Names this file's content as it is now (device, inode, size, time of the
  // last change); the empty text when that cannot be told.
  virtual std::string identity() = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // Creates or empties a file held exclusively (another holder gives EWOULDBLOCK
  // before the file is touched).
  virtual std::unique_ptr<DiskFile> create_exclusive(const std::string& name, int* err) = 0;
  // Opens an existing file for reading and writing, held exclusively.
  virtual std::unique_ptr<DiskFile> open_exclusive(const std::string& name, int* err) = 0;
  // Opens a file for reading, shared with every other reader; refused with
  // EWOULDBLOCK while another holder keeps the file exclusively.
  virtual std::unique_ptr<DiskFile> open_shared_read(const std::string& name, int* err) = 0;
  // Creates or empties a file for writing, not locked (the text exports).
  virtual std::unique_ptr<DiskFile> create_for_write(const std::string& name, int* err) = 0;
  // Deletes a file; false when it could not be deleted.
  virtual bool remove(const std::string& name) = 0;
  // Names of the entries of a directory ("" is the current one); false when it
  // cannot be read.
  virtual bool list_directory(const std::string& dir, std::vector<std::string>* names) = 0;
  // True when the name (following symbolic links) is a regular file.
  virtual bool is_regular_file(const std::string& name) = 0;
  // True when the name (following symbolic links) is a directory.
  virtual bool is_directory(const std::string& name) = 0;
};

// The real file system of this machine.
Disk& system_disk();

}  // namespace xy
