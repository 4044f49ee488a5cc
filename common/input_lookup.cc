/*
 * Finds an input file on a disk that tells case apart, from a name whose case may differ.
 * split_resolved walks the directory components one by one, swapping each for a listed entry
 * through resolve_component, and hands back the last component untouched. resolve_case then
 * resolves that last component as well. file_test checks it against regular files, by case
 * resolution or, when it holds * or ?, by wildcard_match over the directory listing, so wildcards
 * count only in the last component.
 */
#include "common/input_lookup.h"

#include <algorithm>
#include <vector>

#include "common/text.h"

namespace xy {
namespace {

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The entry of `dir` named `component`: exact first, else the first in byte
// order that equals it without regard to case; `component` itself when none.
std::string resolve_component(Disk& disk, const std::string& dir, const std::string& component) {
  if (component.empty() || component == "." || component == "..") return component;
  std::vector<std::string> names;
  if (!disk.list_directory(dir, &names)) return component;
  // Sorting lets the exact name be found by binary search and makes the case-blind fallback take
  // the first entry in byte order: "Exact.afm" finds no exact entry and gets "EXACT.afm" before
  // "exact.afm".
  std::sort(names.begin(), names.end());
  if (std::binary_search(names.begin(), names.end(), component)) return component;
  const Bytes folded = lower_case(component);
  for (const std::string& n : names) {
    if (lower_case(n) == folded) return n;
  }
  return component;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

// Splits at "/" into the directory part (resolved) and the last component.
void split_resolved(Disk& disk, const std::string& name, std::string* dir, std::string* last) {
  std::size_t start = 0;
  dir->clear();
  // An absolute name starts the directory at "/", so join then yields "/name" rather than
  // "//name".
  if (!name.empty() && name[0] == '/') {
    dir->push_back('/');
    start = 1;
  }
  for (;;) {
    std::size_t slash = name.find('/', start);
    std::string component = name.substr(start, slash == std::string::npos ? slash : slash - start);
    if (slash == std::string::npos) {
      *last = component;
      return;
    }
    // Empty components from "//" or a leading slash add nothing; "." and ".." pass through
    // resolve_component unchanged.
    if (!component.empty()) *dir = join(*dir, resolve_component(disk, *dir, component));
    start = slash + 1;
  }
}

}  // namespace

bool wildcard_match(const std::string& pattern, const std::string& name) {
  const Bytes p = lower_case(pattern);
  const Bytes n = lower_case(name);
  // star and mark record the last * and the name position it began absorbing; on a mismatch the
  // match restarts just after that * with one more byte absorbed. Trace "*a" against "ab": 'a'
  // matches, then 'b' fails and mark moves to 1, the name runs out, and pi=1 is short of 2, so
  // false.
  std::size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::string resolve_case(Disk& disk, const std::string& name) {
  std::string dir, last;
  split_resolved(disk, name, &dir, &last);
  // A trailing slash leaves last empty, and the name is returned as given.
  if (last.empty()) return name;
  return join(dir, resolve_component(disk, dir, last));
}

bool file_test(Disk& disk, const std::string& name) {
  if (name.empty()) return false;
  std::string dir, last;
  split_resolved(disk, name, &dir, &last);
  if (last.empty()) return false;
  if (!has_wildcard(last)) return disk.is_regular_file(join(dir, resolve_component(disk, dir, last)));
  std::vector<std::string> names;
  // A directory that cannot be listed, such as one that does not exist, fails the test.
  if (!disk.list_directory(dir, &names)) return false;
  for (const std::string& n : names) {
    if (wildcard_match(last, n) && disk.is_regular_file(join(dir, n))) return true;
  }
  return false;
}

}  // namespace xy
