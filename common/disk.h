#pragma once
// The file system as the converters see it. Everything that touches a file
// goes through a Disk, so that tests can make any single operation fail.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace xy {

// What becomes of an output after its export: written once, as the export
// leaves it; or read back and written again with a head and a tail, which
// only a plain file allows.
enum class OutputUse { WrittenOnce, ReadBack };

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
  // Names the file itself (device and inode), whatever name it goes by; the
  // empty text when that cannot be told.
  virtual std::string identity() = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // A scratch file of the run: created, or emptied once it is held
  // exclusively (another holder gives EWOULDBLOCK before the file is touched).
  // The names are fixed and known to everybody, so a name that is a symbolic
  // link, or that has a second hard link, or is no plain file, is refused
  // with EACCES rather than followed into somebody else's file.
  virtual std::unique_ptr<DiskFile> create_scratch(const std::string& name, int* err) = 0;
  // An existing scratch file, held exclusively, refused as above.
  virtual std::unique_ptr<DiskFile> open_scratch(const std::string& name, int* err) = 0;
  // Deletes the scratch file `name` when it is still the file `held`; false
  // otherwise.
  virtual bool remove_scratch(const std::string& name, DiskFile& held) = 0;

  // Opens a file for reading, shared with every other reader; refused with
  // EWOULDBLOCK while another holder keeps the file exclusively.
  virtual std::unique_ptr<DiskFile> open_shared_read(const std::string& name, int* err) = 0;
  // The same for an output that is read back: only a plain file, reached
  // directly or through links, is opened. Anything else at the name (a FIFO,
  // a socket, a device, a directory) is refused with EACCES before it is
  // opened, so nothing is read from it and nobody waits on it.
  virtual std::unique_ptr<DiskFile> open_read_back(const std::string& name, int* err) = 0;
  // An output, opened for reading back and writing: created, or emptied once
  // it is held exclusively, so that no other run reads it half made or
  // writes into it (another holder gives EWOULDBLOCK before the file is
  // touched). Outputs follow symbolic links as any tool's outputs do. A
  // socket is no file to write to (EACCES). An output that is read back
  // must be a plain file; anything else is refused with EACCES before it is
  // opened. An output written once may be a device or a FIFO: that is not
  // held, since it keeps nothing for others to read and every run may write
  // to it (a FIFO is opened for writing only, which waits for its reader).
  virtual std::unique_ptr<DiskFile> create_exclusive(const std::string& name, OutputUse use,
                                                     int* err) = 0;

  // From now on, until the guard is lifted, no file that this disk creates or
  // empties may be the file that `name` denotes now (the run's input), nor a
  // file that it has created as an output under another name that still
  // leads there: such a creation is refused with EACCES before anything is
  // written. An empty name lifts the guard and forgets those outputs.
  virtual void guard_input(const std::string& name) = 0;

  // Names of the entries of a directory ("" is the current one); false when it
  // cannot be read.
  virtual bool list_directory(const std::string& dir, std::vector<std::string>* names) = 0;
  // True when the name (following symbolic links) is a regular file.
  virtual bool is_regular_file(const std::string& name) = 0;
};

// The real file system of this machine: a disk of its own for each run.
std::unique_ptr<Disk> make_system_disk();
// One such disk shared by whoever needs no guard of their own (tests).
Disk& system_disk();

}  // namespace xy
