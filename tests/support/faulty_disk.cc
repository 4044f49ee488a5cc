/*
 * Passes every disk and file operation to the real disk, counting the calls of each kind, and
 * fails the ones chosen with fail. Each create or open asks should_fail first, and a file it hands
 * out is wrapped so that its writes and reads go through the same counters of the disk that made
 * it; size, truncate, seek and identity pass straight through uncounted. The counts are never
 * reset, so the nth call is counted from the disk's first call of that kind, not from the call of
 * fail.
 */
#include "tests/support/faulty_disk.h"

namespace xy::test {
namespace {

class FaultyFile : public DiskFile {
 public:
  FaultyFile(std::unique_ptr<DiskFile> real, FaultyDisk& disk)
      : real_(std::move(real)), disk_(disk) {}
  std::size_t write(const char* data, std::size_t size, int* err) override {
    // A failed write reports 0 bytes written, with err set to the chosen errno.
    if (disk_.should_fail(DiskOp::Write, err)) return 0;
    return real_->write(data, size, err);
  }
  long read(char* data, std::size_t size, int* err) override {
    // With a chosen err of 0 this returns 0, as at the end of the file; any other err returns -1.
    if (disk_.should_fail(DiskOp::Read, err)) return *err == 0 ? 0 : -1;
    return real_->read(data, size, err);
  }
  long long size() override { return real_->size(); }
  bool truncate(long long size, int* err) override { return real_->truncate(size, err); }
  bool seek(long long offset, int* err) override { return real_->seek(offset, err); }
  std::string identity() override { return real_->identity(); }

 private:
  std::unique_ptr<DiskFile> real_;
  FaultyDisk& disk_;
};

}  // namespace

// A later call replaces the window set by an earlier one: only one kind fails at a time.
void FaultyDisk::fail(DiskOp op, int nth, int err, int times) {
  fail_op_ = op;
  fail_from_ = nth;
  fail_err_ = err;
  fail_times_ = times;
}

bool FaultyDisk::should_fail(DiskOp op, int* err) {
  // Counts every call, chosen kind or not. Example: fail(Write, 3, EIO, 2) fails writes 3 and 4 (3
  // < 5, 4 < 5) and lets write 5 through; before any fail, fail_times_ 0 makes the window empty.
  int n = ++counts_[static_cast<int>(op)];
  if (op == fail_op_ && n >= fail_from_ && n < fail_from_ + fail_times_) {
    *err = fail_err_;
    return true;
  }
  return false;
}

std::unique_ptr<DiskFile> FaultyDisk::wrap(std::unique_ptr<DiskFile> file) {
  // A null from the real disk stays null rather than becoming a wrapped file.
  if (!file) return nullptr;
  // The file keeps a reference to this disk, so the disk must outlive every file it hands out.
  return std::make_unique<FaultyFile>(std::move(file), *this);
}

std::unique_ptr<DiskFile> FaultyDisk::create_scratch(const std::string& name, int* err) {
  // When it fails, the real disk is never asked, so no file is made.
  if (should_fail(DiskOp::CreateScratch, err)) return nullptr;
  return wrap(real_.create_scratch(name, err));
}

std::unique_ptr<DiskFile> FaultyDisk::open_scratch(const std::string& name, int* err) {
  if (should_fail(DiskOp::OpenScratch, err)) return nullptr;
  return wrap(real_.open_scratch(name, err));
}

std::unique_ptr<DiskFile> FaultyDisk::create_exclusive(const std::string& name, OutputUse use,
                                                       int* err) {
  if (should_fail(DiskOp::CreateExclusive, err)) return nullptr;
  return wrap(real_.create_exclusive(name, use, err));
}

std::unique_ptr<DiskFile> FaultyDisk::open_shared_read(const std::string& name, int* err) {
  if (should_fail(DiskOp::OpenSharedRead, err)) return nullptr;
  return wrap(real_.open_shared_read(name, err));
}

std::unique_ptr<DiskFile> FaultyDisk::open_read_back(const std::string& name, int* err) {
  if (should_fail(DiskOp::OpenReadBack, err)) return nullptr;
  return wrap(real_.open_read_back(name, err));
}

}  // namespace xy::test
