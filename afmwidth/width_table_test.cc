// The width-table converter in process, with a disk that fails on purpose:
// reading back the exported table body must not fail in silence.
#include "afmwidth/width_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "afmwidth/settings.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_runtime.h"

namespace xy::afmwidth {
namespace {

using test::DiskOp;

const std::string kHead = "WD:TIMES\r\nSW=45\r\n";
const std::string kBody = "$space$=45\r\n";
const std::string kEnd = "ET\r\n;\r\n\x1a";

struct ReadBackCase {
  const char* label;
  std::vector<Choice> answers;
  int status;
  std::string tbl;
};

TEST(WidthTable, FailedReadBackOfTheTableGoesToTheErrorHandler) {
  const ReadBackCase cases[] = {
      // Quit leaves the export as it was written.
      {"Quit", {Choice::Quit}, 1, kBody + "\x1a"},
      {"Retry", {Choice::Retry}, 0, kHead + kBody + kEnd},
      {"Default", {Choice::Default}, 0, kHead + kEnd},
  };
  for (const ReadBackCase& c : cases) {
    SCOPED_TRACE(c.label);
    test::ScopedTempDirEnter dir;
    test::write_file("times.afm", "C 32 ; WX 250 ; N space ;\r\n");
    test::FaultyDisk disk;
    // The import reads its one line at once; the next read is the read-back.
    disk.fail(DiskOp::Read, 2, EIO);
    test::TestRuntime t(disk);
    t.alert.answers.assign(c.answers.begin(), c.answers.end());

    EXPECT_EQ(convert(molvent_settings(), {"times.afm"}, t.rt), c.status);
    ASSERT_EQ(t.alert.shown.size(), 1u);
    ASSERT_FALSE(t.alert.shown[0].lines.empty());
    EXPECT_NE(t.alert.shown[0].lines[0].find("1001  Open error: times.tbl"), std::string::npos)
        << t.alert.shown[0].lines[0];
    EXPECT_EQ(test::visible(test::read_file("times.tbl")), test::visible(c.tbl));
  }
}

}  // namespace
}  // namespace xy::afmwidth
