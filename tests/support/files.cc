/*
 * Test helpers for files in the current directory and in the fixture tree, which report failures
 * through gtest checks rather than return values. file_exists also counts a dangling link or a
 * socket file as present.
 */
#include "tests/support/files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef XY_FIXTURE_DIR
#define XY_FIXTURE_DIR "tests/fixtures"
#endif

namespace xy::test {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Only an expectation: a file that cannot be read gives an empty string and the test goes on.
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed assertion ends only this helper; the calling test goes on unless it checks for a
  // fatal failure.
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void make_socket_file(const std::string& path) {
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // Strictly less, so the zeroed address keeps at least one zero byte after the name.
  ASSERT_LT(path.size(), sizeof address.sun_path) << path;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  // Closing the socket leaves its bound file in the directory.
  close(fd);
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // Sorted, so the listing does not depend on the order the directory yields.
  std::sort(names.begin(), names.end());
  return names;
}

std::string fixture_path(const std::string& relative) {
  return std::string(XY_FIXTURE_DIR) + "/" + relative;
}

std::string read_fixture(const std::string& relative) { return read_file(fixture_path(relative)); }

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // The backslash is escaped too, so bytes that spell "\x41" cannot look like the escaped byte
    // 0x41. Example: "\r\n" shows as \x0D\x0A.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace xy::test
