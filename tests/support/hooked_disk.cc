/*
 * Wraps a real Disk so that each disk call, and each call on a file it returns, first reports the
 * operation name and the file name to the hook and then forwards unchanged. Every file handed out
 * is wrapped in a HookedFile that keeps a reference back to the HookedDisk and reports through
 * before(). Results, error codes and failures all come straight from the real disk, so the only
 * difference a test sees is the timing the hook imposes.
 */
#include "tests/support/hooked_disk.h"

namespace xy::test {
namespace {

class HookedFile : public DiskFile {
 public:
  HookedFile(std::unique_ptr<DiskFile> real, HookedDisk& disk, std::string name)
      : real_(std::move(real)), disk_(disk), name_(std::move(name)) {}
  // The hook runs in the body, before real_ is destroyed, so a blocking hook holds the run just
  // before the real file closes.
  ~HookedFile() override { disk_.before("close", name_); }

  std::size_t write(const char* data, std::size_t size, int* err) override {
    disk_.before("write", name_);
    return real_->write(data, size, err);
  }
  long read(char* data, std::size_t size, int* err) override {
    disk_.before("read", name_);
    return real_->read(data, size, err);
  }
  long long size() override {
    disk_.before("size", name_);
    return real_->size();
  }
  bool truncate(long long size, int* err) override {
    disk_.before("truncate", name_);
    return real_->truncate(size, err);
  }
  bool seek(long long offset, int* err) override {
    disk_.before("seek", name_);
    return real_->seek(offset, err);
  }
  // Asked by the real disk inside its own operations (the deletion), so no
  // operation of its own.
  std::string identity() override { return real_->identity(); }

 private:
  std::unique_ptr<DiskFile> real_;
  // Referenced, not owned: the HookedDisk must outlive every file it hands out, since even the
  // destructor calls back into it.
  HookedDisk& disk_;
  std::string name_;
};

}  // namespace

std::unique_ptr<DiskFile> HookedDisk::wrap(std::unique_ptr<DiskFile> file,
                                           const std::string& name) {
  // A failed real open stays null, with the err the real disk set, and nothing is wrapped.
  if (!file) return nullptr;
  return std::make_unique<HookedFile>(std::move(file), *this, name);
}

std::unique_ptr<DiskFile> HookedDisk::create_scratch(const std::string& name, int* err) {
  // The hook fires before the real call, also when that call then fails.
  hook_("create_scratch", name);
  return wrap(real_.create_scratch(name, err), name);
}

std::unique_ptr<DiskFile> HookedDisk::open_scratch(const std::string& name, int* err) {
  hook_("open_scratch", name);
  return wrap(real_.open_scratch(name, err), name);
}

bool HookedDisk::remove_scratch(const std::string& name, DiskFile& held) {
  hook_("remove_scratch", name);
  return real_.remove_scratch(name, held);
}

std::unique_ptr<DiskFile> HookedDisk::open_shared_read(const std::string& name, int* err) {
  hook_("open_shared_read", name);
  return wrap(real_.open_shared_read(name, err), name);
}

std::unique_ptr<DiskFile> HookedDisk::open_read_back(const std::string& name, int* err) {
  hook_("open_read_back", name);
  return wrap(real_.open_read_back(name, err), name);
}

std::unique_ptr<DiskFile> HookedDisk::create_exclusive(const std::string& name, OutputUse use,
                                                       int* err) {
  hook_("create_exclusive", name);
  return wrap(real_.create_exclusive(name, use, err), name);
}

void HookedDisk::guard_input(const std::string& name) {
  hook_("guard_input", name);
  real_.guard_input(name);
}

bool HookedDisk::list_directory(const std::string& dir, std::vector<std::string>* names) {
  hook_("list_directory", dir);
  return real_.list_directory(dir, names);
}

bool HookedDisk::is_regular_file(const std::string& name) {
  hook_("is_regular_file", name);
  return real_.is_regular_file(name);
}

}  // namespace xy::test
