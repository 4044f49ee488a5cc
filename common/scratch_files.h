#pragma once
// The scratch files of one run (the structure file, the work table, the
// index): each is held exclusively from the moment the run creates or opens it
// until the run deletes it, across every close and reopen of its table, so
// that another run in the same directory can neither slip in between nor be
// disturbed. Whatever is still held when the run ends is let go and stays.
#include <map>
#include <memory>
#include <string>

#include "common/disk.h"

namespace xy {

class ScratchFiles {
 public:
  explicit ScratchFiles(Disk& disk) : disk_(disk) {}
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;

  // Creates or empties `name` and holds it; nullptr with *err when it cannot.
  DiskFile* create(const std::string& name, int* err);
  // The file held under `name`, or else the existing file of that name, from
  // now on held; nullptr with *err when it cannot be opened.
  DiskFile* open(const std::string& name, int* err);
  bool holds(const std::string& name) const { return held_.count(name) != 0; }
  // Lets go of `name` without deleting it.
  void let_go(const std::string& name) { held_.erase(name); }
  // Deletes `name` when this run holds it, and lets it go. A file that the
  // run does not hold may be another run's and is left alone.
  bool remove(const std::string& name);

 private:
  Disk& disk_;
  std::map<std::string, std::unique_ptr<DiskFile>> held_;
};

}  // namespace xy
