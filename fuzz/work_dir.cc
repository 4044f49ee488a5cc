/*
 * Keeps one temporary directory per process. The first InWorkDir makes it with mkdtemp and
 * registers its removal at exit. Every InWorkDir changes into it, and its destructor deletes what
 * the input left there and returns through a descriptor of the directory it came from. The file
 * helpers take names relative to the current directory.
 */
#include "fuzz/work_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace xy::fuzz {
namespace {

namespace fs = std::filesystem;

// Empty until make_work_dir fills it, which the constructor tests.
std::string& work_dir_path() {
  static std::string path;
  return path;
}

void remove_work_dir() {
  std::error_code ec;
  fs::remove_all(work_dir_path(), ec);
}

void make_work_dir() {
  std::string pattern = (fs::temp_directory_path() / "xy-fuzz-XXXXXX").string();
  // mkdtemp replaces the six X in place, hence the writable buffer.
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  work_dir_path() = pattern;
  // Registered only once, since make_work_dir runs only while the path is empty.
  std::atexit(remove_work_dir);
}

void empty_work_dir() {
  for (const fs::directory_entry& entry : fs::directory_iterator(work_dir_path())) {
    fs::remove_all(entry.path());
  }
}

void change_dir(int fd, const std::string& name) {
  // A descriptor of 0 or more is used with fchdir; -1 selects the path.
  if (fd >= 0 ? fchdir(fd) != 0 : chdir(name.c_str()) != 0) {
    std::perror(name.c_str());
    std::abort();
  }
}

}  // namespace

InWorkDir::InWorkDir() : previous_dir_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (previous_dir_ < 0) {
    std::perror("open .");
    std::abort();
  }
  if (work_dir_path().empty()) make_work_dir();
  change_dir(-1, work_dir_path());
}

InWorkDir::~InWorkDir() {
  empty_work_dir();
  change_dir(previous_dir_, "the previous directory");
  close(previous_dir_);
}

void write_file(const std::string& name, BytesView bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::perror(name.c_str());
    std::abort();
  }
}

bool read_file(const std::string& name, Bytes* bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A clean end of file sets no badbit, so only a failure while reading gives false.
  return !in.bad();
}

std::vector<std::string> list_files() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so that expect_clean_run can compare the whole list with ==.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace xy::fuzz
