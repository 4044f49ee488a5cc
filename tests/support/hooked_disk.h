#pragma once
// A Disk that passes everything to the real one but first calls a hook before
// each of its operations and each operation of every file it hands out,
// including the file's close (its destruction). A hook that blocks holds the
// run still just before that operation, so a test can decide what other runs
// do in the gap.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/disk.h"

namespace xy::test {

class HookedDisk : public Disk {
 public:
  // Called with the operation ("create_scratch", "write", "close", ...) and
  // the name of the file it concerns.
  using Hook = std::function<void(const char* operation, const std::string& name)>;

  HookedDisk(Disk& real, Hook hook) : real_(real), hook_(std::move(hook)) {}

  std::unique_ptr<DiskFile> create_scratch(const std::string& name, int* err) override;
  std::unique_ptr<DiskFile> open_scratch(const std::string& name, int* err) override;
  bool remove_scratch(const std::string& name, DiskFile& held) override;
  std::unique_ptr<DiskFile> open_shared_read(const std::string& name, int* err) override;
  std::unique_ptr<DiskFile> open_read_back(const std::string& name, int* err) override;
  std::unique_ptr<DiskFile> create_exclusive(const std::string& name, OutputUse use,
                                             int* err) override;
  void guard_input(const std::string& name) override;
  bool list_directory(const std::string& dir, std::vector<std::string>* names) override;
  bool is_regular_file(const std::string& name) override;

  // Used by the files it hands out.
  void before(const char* operation, const std::string& name) { hook_(operation, name); }

 private:
  std::unique_ptr<DiskFile> wrap(std::unique_ptr<DiskFile> file, const std::string& name);

  Disk& real_;
  Hook hook_;
};

}  // namespace xy::test
