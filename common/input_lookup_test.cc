#include "common/input_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace xy {
namespace {

using test::write_file;

class InputLookupTest : public ::testing::Test {
 protected:
  InputLookupTest() {
    for (const char* name : {"times.afm", ".hidden", "Upper.AFM", "a[1].afm", "back\\slash.afm",
                             "Mixed.afm", "mIxed.afm", "exact.afm", "EXACT.afm"}) {
      write_file(name, "x");
    }
    mkdir("dir.afm", 0755);
    mkdir("sub", 0755);
    write_file("sub/x.afm", "x");
    mkdir("Fonts", 0755);
    write_file("Fonts/Times.AFM", "x");
    mkdir("s*b", 0755);  // a directory whose name holds a star
    write_file("s*b/y.afm", "x");
    EXPECT_EQ(symlink("times.afm", "link.afm"), 0);
    EXPECT_EQ(symlink("dir.afm", "dirlink.afm"), 0);
    EXPECT_EQ(symlink("nowhere.afm", "dangling.afm"), 0);
    EXPECT_EQ(mkfifo("fifo.afm", 0644), 0);
  }

  test::ScopedTempDirEnter dir_;
  Disk& disk_ = system_disk();
};

TEST_F(InputLookupTest, PassesForRegularFilesOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"times.afm", true},
      {"", false},
      {"missing.afm", false},
      {"dir.afm", false},
      {"fifo.afm", false},
      {"link.afm", true},  // a link to a file is that file
      {"dirlink.afm", false},
      {"dangling.afm", false},
      {".hidden", true},  // a leading dot hides nothing
      {"times.afm/", false},
      {"a[1].afm", true},
      {"back\\slash.afm", true},
      // Case: a name that matches no entry exactly finds one that differs in case.
      {"upper.afm", true},
      {"UPPER.AFM", true},
      // Directory parts, relative and absolute.
      {"sub/x.afm", true},
      {"SUB/X.AFM", true},
      {"fonts/times.afm", true},
      {"./times.afm", true},
      {"sub/../times.afm", true},
      {dir_.path() + "/times.afm", true},
      {dir_.path() + "/FONTS/TIMES.AFM", true},
      {"nosuchdir/x.afm", false},
      {"sub", false},
      {"sub/", false},
      {"s*b/y.afm", true},  // wildcards only in the last component
      {"su*/x.afm", false},
  };
  for (const auto& [name, passes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(file_test(disk_, name), passes);
  }
}

TEST_F(InputLookupTest, WildcardsInTheLastComponent) {
  const std::pair<std::string, bool> cases[] = {
      {"*.afm", true},    {"*.xyz", false},     {"t?mes.afm", true},  {"t?es.afm", false},
      {"*", true},        {"?hidden", true},     // * and ? match a leading dot too
      {"*hidden", true},  {"a[12].afm", false},  // "[" is an ordinary character
      {"a[?].afm", true}, {"back\\*", true},     // and so is "\"
      {"dir.*", false},                          // only a directory matches
      {"dirl*", false},                          // a link to a directory
      {"dang*", false},                          // a link to nothing
      {"fifo*", false},   {"sub/*.afm", true},  {"sub/*.xyz", false}, {"FONTS/*.afm", true},
      {"*.AFM", true},
  };
  for (const auto& [name, passes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(file_test(disk_, name), passes);
  }
}

TEST_F(InputLookupTest, ResolveCaseFindsTheExactNameFirst) {
  const std::pair<std::string, std::string> cases[] = {
      {"times.afm", "times.afm"},
      {"TIMES.AFM", "times.afm"},
      {"upper.afm", "Upper.AFM"},
      {"exact.afm", "exact.afm"},  // exact, though "EXACT.afm" sorts first
      {"Exact.afm", "EXACT.afm"},  // no exact entry: the first in byte order
      {"mixed.afm", "Mixed.afm"},
      {"fonts/times.afm", "Fonts/Times.AFM"},
      {"FONTS/missing.afm", "Fonts/missing.afm"},
      {"missing.afm", "missing.afm"},
      {"nosuchdir/TIMES.AFM", "nosuchdir/TIMES.AFM"},
      {"*.afm", "*.afm"},
      {dir_.path() + "/fonts/TIMES.afm", dir_.path() + "/Fonts/Times.AFM"},
  };
  for (const auto& [name, resolved] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(resolve_case(disk_, name), resolved);
  }
}

TEST(WildcardMatch, StarAndQuestionMarkOnly) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbYcd", false},
      {"a*b", "ab", true},
      {"*a", "ba", true},
      {"*a", "ab", false},
      {"a?", "a", false},
      {"a?", "ab", true},
      {"**", "x", true},
      {"*.afm", "x.AFM", true},
      {"[ab]", "a", false},
      {"[ab]", "[ab]", true},
      {"\\*", "\\x", true},
      {"*x*x*x", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches);
  }
}

}  // namespace
}  // namespace xy
