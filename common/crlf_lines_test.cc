#include "common/crlf_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/faulty_disk.h"
#include "tests/support/files.h"
#include "tests/support/hooked_disk.h"
#include "tests/support/temp_dir.h"

namespace xy {
namespace {

using test::visible;
using test::write_file;

// What one reading of a file gave.
struct Reading {
  bool read = false;
  int err = 0;
  std::vector<Bytes> lines;
};

Reading read_all(Disk& disk, const std::string& name) {
  Reading r;
  r.read = read_crlf_lines(disk, name, &r.err, [&](BytesView line) { r.lines.emplace_back(line); });
  return r;
}

// n bytes that differ from their neighbours, so a shifted or lost byte shows.
Bytes numbered(std::size_t n) {
  Bytes out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>('!' + i % 90));
  return out;
}

struct LinesCase {
  const char* name;
  Bytes input;
  std::vector<Bytes> lines;
};

// Lines of a megabyte would flood a failure message: each shows as its size
// and its last bytes.
std::string described(const std::vector<Bytes>& lines) {
  std::string out;
  for (const Bytes& line : lines) {
    const std::size_t tail = std::min<std::size_t>(line.size(), 8);
    out += "[" + std::to_string(line.size()) + " bytes ending " +
           visible(line.substr(line.size() - tail)) + "] ";
  }
  return out;
}

void expect_lines(const LinesCase& c) {
  SCOPED_TRACE(c.name);
  write_file("in.txt", c.input);
  const Reading r = read_all(system_disk(), "in.txt");
  EXPECT_TRUE(r.read);
  EXPECT_TRUE(r.lines == c.lines) << "got " << described(r.lines) << "\nnot "
                                  << described(c.lines);
}

class CrLfLinesTest : public ::testing::Test {
 protected:
  test::ScopedTempDirEnter dir_;
};

TEST_F(CrLfLinesTest, LinesEndAtCrLfOnly) {
  const LinesCase cases[] = {
      {"empty file", "", {}},
      {"cr lf alone", "\r\n", {""}},
      {"no line end", "abc", {"abc"}},
      {"cr lf", "abc\r\n", {"abc"}},
      {"two lines", "abc\r\nde\r\n", {"abc", "de"}},
      {"lf alone is data", "a\nb\n", {"a\nb\n"}},
      {"cr alone is data", "a\rb\r\n\r", {"a\rb", "\r"}},
      {"cr before cr lf", "\r\r\n", {"\r"}},
      {"blank line last", "abc\r\n\r\n", {"abc", ""}},
      {"tab nul and high bytes", Bytes("a\tb\0c\x80\xFF\r\n", 9), {Bytes("a\tb\0c\x80\xFF", 7)}},
  };
  for (const LinesCase& c : cases) expect_lines(c);
}

TEST_F(CrLfLinesTest, OnlyALastEofMarkIsNoData) {
  const LinesCase cases[] = {
      {"after the last cr lf", "abc\r\n\x1A", {"abc"}},
      {"ending the last line", "abc\x1A", {"abc"}},
      {"alone", "\x1A", {}},
      {"two of them", "\x1A\x1A", {"\x1A"}},
      {"inside a line", "a\x1A" "b\r\n", {"a\x1A" "b"}},
      {"on a line of its own", "x\r\n\x1A\r\n", {"x", "\x1A"}},
  };
  for (const LinesCase& c : cases) expect_lines(c);
}

// The file is read a chunk at a time: lines that a chunk boundary cuts come
// out as a small file gives them.
TEST_F(CrLfLinesTest, ChunkBoundariesCutNoLine) {
  constexpr std::size_t kChunk = kCrLfReadChunk;
  const Bytes to_cr(kChunk - 1, 'a');  // its CR ends the first chunk
  const Bytes long_line = numbered(2 * kChunk + 5);
  const LinesCase cases[] = {
      {"cr lf split between chunks", to_cr + "\r\nnext", {to_cr, "next"}},
      {"cr lf ends the first chunk", Bytes(kChunk - 2, 'b') + "\r\nnext",
       {Bytes(kChunk - 2, 'b'), "next"}},
      {"cr ends a chunk, cr lf starts the next", to_cr + "\r\r\nnext", {to_cr + "\r", "next"}},
      {"cr ends a chunk, no lf follows", to_cr + "\rx\r\n", {to_cr + "\rx"}},
      {"line longer than two chunks", "first\r\n" + long_line + "\r\nlast",
       {"first", long_line, "last"}},
      {"eof mark alone in the last chunk", to_cr + "\r\n\x1A", {to_cr}},
      {"eof mark ends a line after the boundary", to_cr + "\r\nx\x1A", {to_cr, "x"}},
  };
  for (const LinesCase& c : cases) expect_lines(c);
}

TEST_F(CrLfLinesTest, AMissingFileIsNotRead) {
  const Reading r = read_all(system_disk(), "missing.txt");
  EXPECT_FALSE(r.read);
  EXPECT_EQ(r.err, ENOENT);
  EXPECT_TRUE(r.lines.empty());
}

// A failing read ends the reading; the lines of the chunks before it were
// handed over already.
TEST_F(CrLfLinesTest, AFailedReadEndsTheReading) {
  const Bytes first(kCrLfReadChunk - 2, 'a');
  write_file("in.txt", first + "\r\nsecond\r\n" + Bytes(kCrLfReadChunk, 'c'));
  test::FaultyDisk disk;
  disk.fail(test::DiskOp::Read, 2, EIO);
  const Reading r = read_all(disk, "in.txt");
  EXPECT_FALSE(r.read);
  EXPECT_EQ(r.err, EIO);
  EXPECT_EQ(r.lines, std::vector<Bytes>{first});
}

// What another program appends while the file is read is not read: the
// reading ends where the file ended when it was opened.
TEST_F(CrLfLinesTest, ReadsWhatTheFileHeldWhenOpened) {
  write_file("in.txt", "one\r\ntwo");
  bool appended = false;
  test::HookedDisk disk(system_disk(), [&](const char* operation, const std::string& name) {
    if (appended || std::string(operation) != "read") return;
    std::ofstream(name, std::ios::app) << "\r\nappended\r\n";
    appended = true;
  });
  const Reading r = read_all(disk, "in.txt");
  EXPECT_TRUE(r.read);
  EXPECT_EQ(r.lines, (std::vector<Bytes>{"one", "two"}));
}

}  // namespace
}  // namespace xy
