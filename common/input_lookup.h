#pragma once
// The file test of the frame, and how a lower-cased input name finds its file
// on a file system that tells upper and lower case apart.
#include <string>

#include "common/disk.h"

namespace xy {

// The name with each component that matches no entry exactly replaced by the
// first entry (in byte order) that differs from it only in case; components
// that match nothing stay as they are.
std::string resolve_case(Disk& disk, const std::string& name);

// True when a regular file (after following links) matches `name`; * and ?
// in the last component are wildcards (matching without regard to case). An
// empty name never passes.
bool file_test(Disk& disk, const std::string& name);

// Wildcard match of one name component: * any run, ? one byte, letters
// without regard to case.
bool wildcard_match(const std::string& pattern, const std::string& name);

}  // namespace xy
