/*
 * Keeps each scratch file that the run creates or opens in a map by name and owns its handle;
 * later calls for the same name reuse the held handle instead of going to the disk again.
 */
#include "common/scratch_files.h"

namespace xy {

DiskFile* ScratchFiles::create(const std::string& name, int* err) {
  auto held = held_.find(name);
  // A held file is emptied in place and stays held even if truncation fails.
  if (held != held_.end()) return held->second->truncate(0, err) ? held->second.get() : nullptr;
  std::unique_ptr<DiskFile> file = disk_.create_scratch(name, err);
  if (!file) return nullptr;
  return (held_[name] = std::move(file)).get();
}

DiskFile* ScratchFiles::open(const std::string& name, int* err) {
  auto held = held_.find(name);
  if (held != held_.end()) return held->second.get();
  std::unique_ptr<DiskFile> file = disk_.open_scratch(name, err);
  if (!file) return nullptr;
  return (held_[name] = std::move(file)).get();
}

bool ScratchFiles::remove(const std::string& name) {
  auto held = held_.find(name);
  if (held == held_.end()) return false;
  // Deleted while still held, so that nobody can take the name in between.
  const bool removed = disk_.remove_scratch(name, *held->second);
  held_.erase(held);
  return removed;
}

}  // namespace xy
