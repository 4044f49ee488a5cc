// What an output name may lead to. An output that gets a head and a tail
// (.sub, .rls, .tbl, .rln) is read back and written again, which only a
// plain file of its own allows: anything else at its name, and a file that
// is already another output of the run, stops the run with a Create error
// before anything is written to it or read from it. An output that is
// written once (.stx, .cod) may still be a FIFO or a device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/converter_cases.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace xy::test {
namespace {

const char kLeftOver[] = "an output left from an earlier run\r\n";

mode_t kind_at(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Something put at an output's name before the run; a FIFO's reader, where
// there is one, is started before the run too.
struct Planting {
  std::string label;
  std::function<void(const ScopedTempDir&, const std::string& name)> plant;
  mode_t kind;  // what stays at the name afterwards
  bool reader = false;
};

std::vector<Planting> no_plain_files() {
  return {
      {"a FIFO with a waiting reader",
       [](const ScopedTempDir& dir, const std::string& name) {
         ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0644), 0);
       },
       S_IFIFO, true},
      {"a FIFO without a reader",
       [](const ScopedTempDir& dir, const std::string& name) {
         ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0644), 0);
       },
       S_IFIFO},
      {"a socket",
       [](const ScopedTempDir& dir, const std::string& name) {
         make_socket_file(dir.file(name));
       },
       S_IFSOCK},
      {"a link to /dev/null",
       [](const ScopedTempDir& dir, const std::string& name) {
         ASSERT_EQ(symlink("/dev/null", dir.file(name).c_str()), 0);
       },
       S_IFLNK},
      {"a directory",
       [](const ScopedTempDir& dir, const std::string& name) {
         ASSERT_EQ(mkdir(dir.file(name).c_str(), 0755), 0);
       },
       S_IFDIR},
  };
}

// Links to an output that the run writes before `name`: a symbolic link,
// which the run's export creates the file behind, and a hard link to that
// output as an earlier run left it.
std::vector<Planting> links_to(const std::string& earlier) {
  return {
      {"a symbolic link to " + earlier,
       [earlier](const ScopedTempDir& dir, const std::string& name) {
         ASSERT_EQ(symlink(earlier.c_str(), dir.file(name).c_str()), 0);
       },
       S_IFLNK},
      {"a hard link to " + earlier,
       [earlier](const ScopedTempDir& dir, const std::string& name) {
         write_file(dir.file(earlier), kLeftOver);
         ASSERT_EQ(link(dir.file(earlier).c_str(), dir.file(name).c_str()), 0);
       },
       S_IFREG},
  };
}

// A run of `c` in `dir` with `p` planted at its output `output`; the reader
// of a FIFO, where there is one, waits before the run starts.
RunResult run_with(const Converter& c, const std::string& input, const std::string& output,
                   const Planting& p, const ScopedTempDir& dir,
                   std::unique_ptr<FifoReader>* reader) {
  write_file(dir.file(c.input), input);
  p.plant(dir, output);
  if (p.reader) {
    *reader = std::make_unique<FifoReader>(dir.file(output));
    EXPECT_TRUE((*reader)->waited());
  }
  return run_program(c.program, {c.input}, in_dir(dir.path()));
}

TEST(ReadBackOutputsTest, OutputThatIsNoPlainFileOfItsOwnIsRefused) {
  for (const Converter& c : converters()) {
    const std::string input = read_fixture(c.input_fixture);
    const std::map<std::string, std::string> whole = whole_outputs(c, input);
    for (std::size_t k = 0; k < c.outputs.size(); ++k) {
      const std::string& output = c.outputs[k];
      if (!is_read_back(output)) continue;
      std::vector<Planting> plantings = no_plain_files();
      for (std::size_t e = 0; e < k; ++e) {
        for (const Planting& p : links_to(c.outputs[e])) plantings.push_back(p);
      }
      for (const Planting& p : plantings) {
        SCOPED_TRACE(c.program + ": " + output + " is " + p.label);
        ScopedTempDir dir;
        std::unique_ptr<FifoReader> reader;
        const RunResult r = run_with(c, input, output, p, dir, &reader);
        expect_quit(r, "Error DELIMTEXT/1004  Create error: " + output + " (DOS Error 5)",
                    {"EXPORT_DELIMITED", c.routine, "MAIN"});
        expect_earlier_outputs_whole(dir, c, k, whole);
        EXPECT_EQ(kind_at(dir.file(output)), p.kind);
        if (reader) {
          EXPECT_EQ(visible(reader->finish()), "");
        }
      }
    }
  }
}

// An output written once goes where its name leads, as before: the whole
// text into a FIFO, nothing kept by /dev/null. A socket takes no text.
TEST(ReadBackOutputsTest, OutputWrittenOnceMayBeAFifoOrADevice) {
  for (const char* program : {"pelvaro", "tarnisk", "fenwopt"}) {
    const Converter& c = converter(program);
    const std::string input = read_fixture(c.input_fixture);
    const std::map<std::string, std::string> whole = whole_outputs(c, input);
    const std::string& output = c.outputs[0];
    ASSERT_FALSE(is_read_back(output));
    for (const Planting& p : no_plain_files()) {
      if (p.kind == S_IFDIR || (p.kind == S_IFIFO && !p.reader)) continue;
      SCOPED_TRACE(c.program + ": " + output + " is " + p.label);
      ScopedTempDir dir;
      std::unique_ptr<FifoReader> reader;
      const RunResult r = run_with(c, input, output, p, dir, &reader);
      if (p.kind == S_IFSOCK) {
        expect_quit(r, "Error DELIMTEXT/1004  Create error: " + output + " (DOS Error 5)",
                    {"EXPORT_DELIMITED", c.routine, "MAIN"});
        continue;
      }
      EXPECT_EQ(r.status, 0) << visible(r.err);
      EXPECT_EQ(visible(r.err), "");
      if (reader) {
        EXPECT_EQ(visible(reader->finish()), visible(whole.at(output)));
      }
      for (std::size_t later = 1; later < c.outputs.size(); ++later) {
        const std::string& name = c.outputs[later];
        EXPECT_EQ(visible(read_file(dir.file(name))), visible(whole.at(name))) << name;
      }
    }
  }
}

}  // namespace
}  // namespace xy::test
