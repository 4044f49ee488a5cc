// An output name that leads to a file that is held, by the run itself (its
// work table, Molvent's index) or by another run: the run stops with a Create
// error for the output and the sharing violation, and the file it leads to
// keeps its bytes. The run never ends as a success with its output missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/converter_cases.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

const char kTheirs[] = "another run's table\r\n";

// A file that another run holds, as a run holds its tables and outputs.
class HeldByAnother {
 public:
  explicit HeldByAnother(const std::string& path) : fd_(::open(path.c_str(), O_RDWR)) {
    EXPECT_GE(fd_, 0) << path;
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldByAnother() { ::close(fd_); }
  HeldByAnother(const HeldByAnother&) = delete;
  HeldByAnother& operator=(const HeldByAnother&) = delete;

 private:
  int fd_;
};

bool is_symbolic_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

struct Case {
  const Converter* converter;
  std::size_t output;  // index into the converter's outputs
  std::string target;  // the held file the output name leads to
  bool own;            // held by the run itself, else by another
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Converter& c : converters()) {
    for (std::size_t k = 0; k < c.outputs.size(); ++k) {
      // Every scratch file of the converter is held while it writes its outputs.
      for (const std::string& scratch : c.scratch) all.push_back({&c, k, scratch, true});
      all.push_back({&c, k, "theirs.dbf", false});
    }
  }
  return all;
}

TEST(HeldOutputsTest, OutputThatLeadsToAHeldFileIsRefused) {
  for (const Case& k : cases()) {
    const Converter& c = *k.converter;
    const std::string& output = c.outputs[k.output];
    SCOPED_TRACE(c.program + ": " + output + " -> " + k.target +
                 (k.own ? ", held by the run" : ", held by another"));
    const std::string input = read_fixture(c.input_fixture);
    const std::map<std::string, std::string> whole = whole_outputs(c, input);
    ScopedTempDir dir;
    write_file(dir.file(c.input), input);
    ASSERT_EQ(symlink(k.target.c_str(), dir.file(output).c_str()), 0);
    if (!k.own) write_file(dir.file(k.target), kTheirs);
    std::unique_ptr<HeldByAnother> other;
    if (!k.own) other = std::make_unique<HeldByAnother>(dir.file(k.target));

    RunResult r = run_program(c.program, {c.input}, in_dir(dir.path()));
    expect_quit(r, "Error DELIMTEXT/1004  Create error: " + output + " (DOS Error 32)",
                {"EXPORT_DELIMITED", c.routine, "MAIN"});
    EXPECT_TRUE(is_symbolic_link(dir.file(output)));
    for (std::size_t before = 0; before < k.output; ++before) {
      const std::string& name = c.outputs[before];
      EXPECT_EQ(visible(read_file(dir.file(name))), visible(whole.at(name))) << name;
    }
    if (!k.own) {
      EXPECT_EQ(read_file(dir.file(k.target)), kTheirs);
    } else if (k.target == c.scratch[0]) {
      // The work table, as Quit leaves it: written out whole, not an export.
      const std::string table = read_file(dir.file(k.target));
      ASSERT_FALSE(table.empty());
      EXPECT_EQ(table.front(), '\x03');
      EXPECT_EQ(table.back(), '\x1A');
    }
  }
}

}  // namespace
}  // namespace xy::test
