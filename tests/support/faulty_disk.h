#pragma once
// A Disk that passes everything to the real one but makes chosen operations
// fail with a chosen errno: the Nth call of one kind, counted from 1.
#include <memory>
#include <string>

#include "common/disk.h"

namespace xy::test {

enum class DiskOp {
  CreateScratch,
  OpenScratch,
  OpenSharedRead,
  OpenReadBack,
  CreateExclusive,
  Write,
  Read,
  kCount
};

class FaultyDisk : public Disk {
 public:
  explicit FaultyDisk(Disk& real = system_disk()) : real_(real) {}

  // Makes the `nth` call of `op` fail with `err` (a Write writes nothing; a
  // Read with `err` 0 reads nothing, as at the end of the file).
  // `times` calls in a row fail from there on (so a Retry can succeed).
  void fail(DiskOp op, int nth, int err, int times = 1);
  // How many calls of `op` were made so far.
  int calls(DiskOp op) const { return counts_[static_cast<int>(op)]; }

  std::unique_ptr<DiskFile> create_scratch(const std::string& name, int* err) override;
  std::unique_ptr<DiskFile> open_scratch(const std::string& name, int* err) override;
  bool remove_scratch(const std::string& name, DiskFile& held) override {
    return real_.remove_scratch(name, held);
  }
  std::unique_ptr<DiskFile> open_shared_read(const std::string& name, int* err) override;
  std::unique_ptr<DiskFile> open_read_back(const std::string& name, int* err) override;
  std::unique_ptr<DiskFile> create_exclusive(const std::string& name, OutputUse use,
                                             int* err) override;
  void guard_input(const std::string& name) override { real_.guard_input(name); }
  bool list_directory(const std::string& dir, std::vector<std::string>* names) override {
    return real_.list_directory(dir, names);
  }
  bool is_regular_file(const std::string& name) override { return real_.is_regular_file(name); }

  // Used by the files it hands out.
  bool should_fail(DiskOp op, int* err);

 private:
  std::unique_ptr<DiskFile> wrap(std::unique_ptr<DiskFile> file);

  Disk& real_;
  int counts_[static_cast<int>(DiskOp::kCount)] = {};
  DiskOp fail_op_ = DiskOp::Write;
  int fail_from_ = 0;
  int fail_times_ = 0;
  int fail_err_ = 0;
};

}  // namespace xy::test
