#pragma once
// Small file helpers for tests: whole files as bytes.
#include <string>
#include <vector>

namespace xy::test {

std::string read_file(const std::string& path);  // fails the test when unreadable
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// Binds a local (AF_UNIX) socket at `path`, which stays there as a socket file.
void make_socket_file(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& path);
// A fixture under tests/fixtures.
std::string fixture_path(const std::string& relative);
std::string read_fixture(const std::string& relative);

// The lines, each followed by CR LF.
std::string crlf_lines(const std::vector<std::string>& lines);

// Printable form of bytes for failure messages: non-printable bytes as \xNN.
std::string visible(const std::string& bytes);

}  // namespace xy::test
