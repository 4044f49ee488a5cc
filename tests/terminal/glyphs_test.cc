// File names that hold control bytes, in a real terminal: the report, the
// alert box and the handler's message show every byte as its glyph, and the
// terminal obeys none of them (no new window title, no red).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/terminal/alert_screen.h"
#include "tests/terminal/tarnisk_run.h"
#include "tests/terminal/tmux_pane.h"

namespace xy::test {
namespace {

const char kUtf8[] = "C.UTF-8";

// Sets the window title to "xytitle", then paints the background red.
const char kHostileName[] = "x\x1b]2;xytitle\x07\x1b[41m\x82.afm";
const char kHostileNameShown[] = "x←]2;xytitle•←[41mé.afm";
const char kOpenError[] = "Error FIXTEXT/1001  Open error: ";

class GlyphsTest : public TarniskRunTest {
 protected:
  void SetUp() override {
    TarniskRunTest::SetUp();
    if (IsSkipped()) return;
    chmod(work_.path().c_str(), 0777);
  }

  // Puts times.afm's metrics under `name`; `mode` 0200 makes it unreadable
  // for the run.
  void put_input(const std::string& name, mode_t mode = 0644) {
    write_file(work_.file(name), kTimesAfm);
    chmod(work_.file(name).c_str(), mode);
  }

  // Nothing in the name was obeyed by the terminal.
  static void expect_nothing_obeyed(const TmuxPane& pane) {
    EXPECT_EQ(pane.property("#{pane_title}").find("xytitle"), std::string::npos);
    EXPECT_FALSE(has_red_background(pane.capture(true))) << visible(pane.capture(true));
  }

  static bool has_row(const TmuxPane& pane, const std::string& row) {
    return pane.wait_for([&](const std::string& screen) {
      for (const std::string& r : screen_rows(screen)) {
        if (r == row) return true;
      }
      return false;
    });
  }
};

struct ReportCase {
  const char* name;
  const char* input;
  const char* locale;
  const char* shown;  // the input name as the report shows it
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class GlyphsReportTest : public GlyphsTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(GlyphsReportTest, ReportShowsTheNameAsGlyphs) {
  const ReportCase& c = GetParam();
  if (!locale_available(c.locale)) GTEST_SKIP() << "no locale " << c.locale;
  put_input(c.input);
  locale_ = c.locale;
  auto pane = start(c.input);
  EXPECT_EQ(status(), "0\n");
  const std::string shown = c.shown;
  const std::string stem_shown = shown.substr(0, shown.size() - 3);
  EXPECT_TRUE(has_row(*pane, "Input file                     : " + shown)) << pane->capture();
  EXPECT_TRUE(has_row(*pane, "Substitution documentation     : " + stem_shown + "stx"))
      << pane->capture();
  expect_nothing_obeyed(*pane);
}

INSTANTIATE_TEST_SUITE_P(
    Names, GlyphsReportTest,
    ::testing::Values(
        ReportCase{"WindowTitle", "x\x1b]2;xytitle\x07.afm", kUtf8, "x←]2;xytitle•.afm"},
        ReportCase{"RedBackground", "x\x1b[41m.afm", kUtf8, "x←[41m.afm"},
        ReportCase{"Accent", "caf\x82.afm", kUtf8, "café.afm"},
        ReportCase{"WindowTitleInTheCLocale", "x\x1b]2;xytitle\x07.afm", "C", "x?]2;xytitle?.afm"},
        ReportCase{"RedBackgroundInTheCLocale", "x\x1b[41m.afm", "C", "x?[41m.afm"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// The box shows the glyphs; the error output, a file here, gets the bytes.
TEST_F(GlyphsTest, AlertShowsTheNameAsGlyphsAndQuitWritesItsBytes) {
  if (!locale_available(kUtf8)) GTEST_SKIP() << "no locale " << kUtf8;
  put_input(kHostileName, 0200);
  locale_ = kUtf8;
  auto pane = start(kHostileName);
  const AlertBox box = wait_for_alert(*pane, kOpenError + std::string(kHostileNameShown));
  EXPECT_TRUE(box.sides_closed);
  EXPECT_EQ(box.text, (std::vector<std::string>{kOpenError + std::string(kHostileNameShown),
                                                kDosError5}));
  expect_nothing_obeyed(*pane);

  pane->send_keys({"q"});
  EXPECT_EQ(status(), "1\n");
  expect_quit_output(error_output(), kOpenError + std::string(kHostileName) + " " + kDosError5);
  expect_nothing_obeyed(*pane);
}

TEST_F(GlyphsTest, HandlersMessageOnTheTerminalShowsTheNameAsGlyphs) {
  if (!locale_available(kUtf8)) GTEST_SKIP() << "no locale " << kUtf8;
  put_input(kHostileName, 0200);
  locale_ = kUtf8;
  error_output_on_terminal_ = true;
  auto pane = start(kHostileName);
  wait_for_any_alert(*pane);
  pane->send_keys({"q"});

  EXPECT_EQ(status(), "1\n");
  EXPECT_TRUE(has_row(*pane, kOpenError + std::string(kHostileNameShown) + " " + kDosError5))
      << pane->capture();
  EXPECT_TRUE(pane->wait_for_text("Called from MAIN(")) << pane->capture();
  expect_nothing_obeyed(*pane);
}

}  // namespace
}  // namespace xy::test
