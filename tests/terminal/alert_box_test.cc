// The alert box in a real terminal: a tmux pane runs alert_driver, which shows
// the box with the lines and choices it is given and writes the choice taken
// to a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/terminal/alert_screen.h"
#include "tests/terminal/tmux_pane.h"

namespace xy::test {
namespace {

// kMessage is also the first line wait_for_box() looks for by default.
const char kMessage[] = "Error TABLE/1004  Create error: tmp_sa1.dbf";
const char kCode[] = "(DOS Error 5)";

// Splits at any whitespace, so where the box broke a line does not change the result.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class AlertBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }

  // Runs `before`, then the driver with the choices ("QRD") and the lines,
  // given as shell words, in a window of cols x rows; the shell stays.
  void start_words(const std::string& choices, const std::string& line_words, int cols = 100,
                   int rows = 30, const std::string& before = "true") {
    // The driver writes the choice taken to result in the pane's directory, the shell then writes
    // its exit status to status, and exec sleep keeps the pane open so its screen can still be
    // captured.
    const std::string command = before + "; " + shell_quote(ALERT_DRIVER) + " result " + choices +
                                " " + line_words + "; echo $? > status; exec sleep 600";
    // locale_ must be set before this call; the glyph test sets it first.
    pane_ = std::make_unique<TmuxPane>(cols, rows, command, dir_.path(), locale_);
    ASSERT_TRUE(pane_->started());
  }

  void start(const std::string& choices, const std::vector<std::string>& lines, int cols = 100,
             int rows = 30, const std::string& before = "true") {
    std::string words;
    for (const std::string& line : lines) words += shell_quote(line) + " ";
    start_words(choices, words, cols, rows, before);
  }

  // Waits for the box with `first_line` and returns it as the screen shows it.
  AlertBox wait_for_box(const std::string& first_line = kMessage) {
    std::string screen;
    // The last screen seen is kept for the failure message.
    const bool shown = pane_->wait_for([&](const std::string& s) {
      screen = s;
      return shows_alert(s, first_line);
    });
    EXPECT_TRUE(shown) << "no box with \"" << first_line << "\"; the screen:\n" << screen;
    // When no box is found, the empty AlertBox lets the test go on and fail its own checks.
    return find_alert_box(screen).value_or(AlertBox{});
  }

  // The highlighted choice: tmux shows reverse video as ESC [7m.
  bool highlighted(const std::string& name) {
    // capture(true) keeps the escape sequences; the blanks around the name belong to the
    // highlighted label.
    return pane_->capture(true).find("\x1b[7m " + name + " ") != std::string::npos;
  }

  // Relative to the pane's directory, dir_; `lines` is how many answer lines to wait for, one per
  // box answered.
  std::string result(int lines = 1) { return wait_for_file(dir_.file("result"), lines); }
  std::string status() { return wait_for_file(dir_.file("status")); }

  ScopedTempDir dir_;
  std::string locale_ = "C";
  std::unique_ptr<TmuxPane> pane_;
};

TEST_F(AlertBoxTest, ShowsMessageCodeAndChoicesCentredWithTheFirstHighlighted) {
  start("QRD", {kMessage, kCode});
  const AlertBox box = wait_for_box();
  EXPECT_TRUE(box.sides_closed);
  EXPECT_EQ(box.text, (std::vector<std::string>{kMessage, kCode}));
  EXPECT_EQ(box.choices, (std::vector<std::string>{"Quit", "Retry", "Default"}));
  // Centred in the 100 x 30 window, give or take the odd column or row.
  EXPECT_NEAR(box.left, 100 - 1 - box.right, 1);
  EXPECT_NEAR(box.top, 30 - 1 - box.bottom, 1);
  EXPECT_TRUE(highlighted("Quit"));
  EXPECT_FALSE(highlighted("Retry"));
  EXPECT_FALSE(highlighted("Default"));

  // Enter takes the highlighted choice, here the first.
  pane_->send_keys({"Enter"});
  EXPECT_EQ(result(), "Quit\n");
  EXPECT_EQ(status(), "0\n");
}

struct GlyphCase {
  const char* name;
  const char* locale;
  const char* shown;  // the message as the box shows it
};

// Shows the case's name in gtest's messages instead of its bytes.
void PrintTo(const GlyphCase& c, std::ostream* out) { *out << c.name; }

class AlertGlyphTest : public AlertBoxTest, public ::testing::WithParamInterface<GlyphCase> {};

// Each byte is one glyph, one column: the box stays closed around the text.
TEST_P(AlertGlyphTest, EveryByteShowsAsItsGlyphWhereTheLocaleHasIt) {
  const GlyphCase& c = GetParam();
  if (!locale_available(c.locale)) GTEST_SKIP() << "no locale " << c.locale;
  locale_ = c.locale;
  // printf in the shell turns the octal escapes into raw bytes and the double quotes keep the
  // message one word; the sequence ending in [41m would make the background red if the terminal
  // acted on it.
  start_words("Q", "\"$(printf 'Error TABLE/1001  Open error: a\\001b\\351c\\tx\\033[41m.dbf')\"");
  const AlertBox box = wait_for_box(c.shown);
  EXPECT_TRUE(box.sides_closed);
  EXPECT_EQ(box.choices, (std::vector<std::string>{"Quit"}));
  // The sequence in the message must show as text and never act on the terminal.
  EXPECT_FALSE(has_red_background(pane_->capture(true))) << pane_->capture(true);
  pane_->send_keys({"Enter"});
  EXPECT_EQ(result(), "Quit\n");
}

// Each special byte takes one column in both locales; the C locale shows it as "?".
INSTANTIATE_TEST_SUITE_P(
    Locales, AlertGlyphTest,
    ::testing::Values(
        GlyphCase{"Utf8", "C.UTF-8", "Error TABLE/1001  Open error: a☺bΘc○x←[41m.dbf"},
        GlyphCase{"C", "C", "Error TABLE/1001  Open error: a?b?c?x?[41m.dbf"}),
    [](const ::testing::TestParamInfo<GlyphCase>& info) { return std::string(info.param.name); });

struct KeyCase {
  const char* name;
  const char* choices;
  std::vector<std::string> keys;  // tmux key names, typed once the box is up
  const char* taken;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class AlertKeyTest : public AlertBoxTest, public ::testing::WithParamInterface<KeyCase> {};

// The keys are typed only after the box is seen, so none reaches the driver before it reads the
// terminal.
TEST_P(AlertKeyTest, TakesTheExpectedChoice) {
  const KeyCase& c = GetParam();
  start(c.choices, {kMessage, kCode});
  wait_for_box();
  pane_->send_keys(c.keys);
  EXPECT_EQ(result(), std::string(c.taken) + "\n");
  EXPECT_EQ(status(), "0\n");
}

// Left, Up and BTab from the first choice wrap to the last; three Tabs go round to the first
// again; letters take their choice in either case; C-c, C-z, x and a letter not offered change
// nothing; with only Quit no key reaches another choice; Escape followed at once by r still takes
// Retry.
INSTANTIATE_TEST_SUITE_P(
    Keys, AlertKeyTest,
    ::testing::Values(
        KeyCase{"EnterTakesTheFirst", "QRD", {"Enter"}, "Quit"},
        KeyCase{"SpaceTakesTheFirst", "QRD", {"Space"}, "Quit"},
        KeyCase{"RightMovesOn", "QRD", {"Right", "Enter"}, "Retry"},
        KeyCase{"RightTwice", "QRD", {"Right", "Right", "Space"}, "Default"},
        KeyCase{"DownMovesOn", "QRD", {"Down", "Enter"}, "Retry"},
        KeyCase{"LeftWrapsToTheLast", "QRD", {"Left", "Enter"}, "Default"},
        KeyCase{"UpWrapsToTheLast", "QRD", {"Up", "Enter"}, "Default"},
        KeyCase{"TabTwice", "QRD", {"Tab", "Tab", "Enter"}, "Default"},
        KeyCase{"TabWrapsToTheFirst", "QRD", {"Tab", "Tab", "Tab", "Enter"}, "Quit"},
        KeyCase{"BackTabMovesBack", "QRD", {"BTab", "Enter"}, "Default"},
        KeyCase{"LetterR", "QRD", {"r"}, "Retry"},
        KeyCase{"UpperCaseLetterD", "QRD", {"D"}, "Default"},
        KeyCase{"LetterQ", "QRD", {"Right", "q"}, "Quit"},
        KeyCase{"LetterOfNoChoiceIsIgnored", "QRD", {"x", "Right", "Enter"}, "Retry"},
        KeyCase{"CtrlCIsAPlainKey", "QRD", {"C-c", "Right", "Enter"}, "Retry"},
        KeyCase{"CtrlZIsAPlainKey", "QRD", {"C-z", "Right", "Enter"}, "Retry"},
        KeyCase{"LetterOfAChoiceNotOffered", "QR", {"d", "Right", "Enter"}, "Retry"},
        KeyCase{"QuitAlone", "Q", {"r", "d", "Right", "Tab", "Enter"}, "Quit"},
        KeyCase{"EscThenALetterTypedAtOnce", "QRD", {"Escape", "r"}, "Retry"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(AlertBoxTest, EscClosesTheBoxAndShowsItAgainWithoutDelay) {
  start("QRD", {kMessage, kCode});
  wait_for_box();
  pane_->send_keys({"Right"});
  // Wait until Retry is highlighted so the Escape comes after the move took effect.
  ASSERT_TRUE(pane_->wait_for([&](const std::string& s) {
    return s.find("\x1b[7m Retry ") != std::string::npos;
  }, true));

  // The box shown again starts afresh, with the first choice highlighted.
  const auto sent = std::chrono::steady_clock::now();
  pane_->send_keys({"Escape"});
  ASSERT_TRUE(pane_->wait_for([&](const std::string& s) {
    return s.find("\x1b[7m Quit ") != std::string::npos;
  }, true));
  const auto waited = std::chrono::steady_clock::now() - sent;
  EXPECT_TRUE(shows_alert(pane_->capture(), kMessage));
  // ncurses would wait a whole second for the rest of an escape sequence.
  EXPECT_LT(waited, std::chrono::milliseconds(900));

  // A second Escape resets again; from Quit two Tabs reach Default, which shows the reset.
  pane_->send_keys({"Escape"});
  pane_->send_keys({"Tab", "Tab", "Enter"});
  EXPECT_EQ(result(), "Default\n");
}

class AlertClickTest : public AlertBoxTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AlertClickTest, ClickTakesTheChoiceUnderIt) {
  const std::string name = GetParam();
  start("QRD", {kMessage, kCode});
  const AlertBox box = wait_for_box();
  // choice_cols runs parallel to choices, so the index of the name picks its column.
  const auto at = std::find(box.choices.begin(), box.choices.end(), name);
  ASSERT_NE(at, box.choices.end());
  // One column to the right of where the choice starts, so the click lands inside it.
  pane_->click(box.choice_row, box.choice_cols[at - box.choices.begin()] + 1);
  EXPECT_EQ(result(), name + "\n");
}

INSTANTIATE_TEST_SUITE_P(Choices, AlertClickTest, ::testing::Values("Quit", "Retry", "Default"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST_F(AlertBoxTest, ClickBesideTheChoicesTakesNothing) {
  start("QRD", {kMessage, kCode});
  const AlertBox box = wait_for_box();
  // Each of these three clicks lands off every choice and must take nothing.
  pane_->click(box.top + 1, box.left + 4);                  // on the message
  pane_->click(box.choice_row, box.left);                   // on the border
  pane_->click(box.choice_row, box.choice_cols[1] - 2);     // between Quit and Retry
  // Pressed on Retry, released on Default: no click on either.
  const std::string retry = std::to_string(box.choice_cols[1] + 2) + ";" +
                            std::to_string(box.choice_row + 1);
  const std::string deflt = std::to_string(box.choice_cols[2] + 2) + ";" +
                            std::to_string(box.choice_row + 1);
  // SGR mouse reports: M is the press and m the release, given as column;row counted from 1, hence
  // the row + 1.
  pane_->send_literal("\x1b[<0;" + retry + "M\x1b[<0;" + deflt + "m");
  // q then takes Quit; an earlier click that took a choice would have written a different first
  // answer.
  pane_->send_keys({"q"});
  EXPECT_EQ(result(), "Quit\n");
}

struct WrapCase {
  const char* name;
  const char* message;
  bool whole_words;  // every word fits in the window, so none may be cut
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class AlertWrapTest : public AlertBoxTest, public ::testing::WithParamInterface<WrapCase> {};

// For a name cut inside a word, only the order of the characters can be compared.
std::string without_blanks(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ') kept += c;
  }
  return kept;
}

TEST_P(AlertWrapTest, LongLinesWrapAtBlanksInsideANarrowWindow) {
  const WrapCase& c = GetParam();
  // A 30 x 20 window is too narrow for the message on one line.
  start("QRD", {c.message, kCode}, 30, 20);
  std::string screen;
  ASSERT_TRUE(pane_->wait_for([&](const std::string& s) {
    screen = s;
    return find_alert_box(s).has_value();
  })) << screen;
  const AlertBox box = *find_alert_box(screen);
  EXPECT_TRUE(box.sides_closed) << screen;
  EXPECT_LE(box.right, 29);
  EXPECT_EQ(box.choices, (std::vector<std::string>{"Quit", "Retry", "Default"})) << screen;
  // At least two wrapped message lines plus the code line.
  ASSERT_GE(box.text.size(), 3u) << screen;
  EXPECT_EQ(box.text.back(), kCode);
  std::string joined;
  // All lines but the last, which holds the code.
  for (size_t i = 0; i + 1 < box.text.size(); ++i) {
    EXPECT_LE(box.text[i].size(), 26u) << box.text[i];
    // Joining with blanks undoes the wrap, e.g. "my font" on one line and "with" on the next give
    // "my font with".
    joined += box.text[i] + " ";
  }
  if (c.whole_words) {
    EXPECT_EQ(words_of(joined), words_of(c.message)) << screen;
  } else {
    EXPECT_EQ(without_blanks(joined), without_blanks(c.message)) << screen;
  }
  pane_->send_keys({"Enter"});
  EXPECT_EQ(result(), "Quit\n");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, AlertWrapTest,
    ::testing::Values(
        WrapCase{"Words", "Error DELIMTEXT/1004  Create error: my font with blanks in its name.stx",
                 true},
        WrapCase{"NameWiderThanTheWindow",
                 "Error FIXTEXT/1001  Open error: a_very_long_directory_name_here/times.afm",
                 false}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST_F(AlertBoxTest, BoxFollowsTheWindowWhenItIsResized) {
  start("QRD", {kMessage, kCode});
  wait_for_box();
  // After the resize the box must be redrawn inside the 40 x 16 window, with its right edge at
  // column 39 or less.
  pane_->resize(40, 16);
  std::string screen;
  ASSERT_TRUE(pane_->wait_for([&](const std::string& s) {
    screen = s;
    std::optional<AlertBox> box = find_alert_box(s);
    return box && box->right <= 39 && box->sides_closed;
  })) << screen;
  const AlertBox box = *find_alert_box(screen);
  EXPECT_NEAR(box.left, 40 - 1 - box.right, 1);
  EXPECT_NEAR(box.top, 16 - 1 - box.bottom, 1);
  pane_->send_keys({"Enter"});
  EXPECT_EQ(result(), "Quit\n");
}

TEST_F(AlertBoxTest, ScreenUnderTheBoxIsRestoredAfterIt) {
  std::string expected;
  // 28 numbered rows, then the prompt on the 29th of the 30 rows.
  for (int i = 1; i <= 28; ++i) expected += "row " + std::to_string(i) + " of what was there\n";
  expected += "prompt>\n";
  // The shell fills the window before the driver starts and leaves the cursor after "prompt> "
  // with no newline.
  start("QRD", {kMessage, kCode}, 100, 30,
        "i=1; while [ $i -le 28 ]; do echo \"row $i of what was there\"; i=$((i+1)); done; "
        "printf 'prompt> '");
  const AlertBox box = wait_for_box();
  // Row 14 lies near the middle, under the box.
  EXPECT_EQ(pane_->capture().find("row 14 of"), std::string::npos) << "the box hides the text";

  pane_->send_keys({"Right", "Enter"});
  EXPECT_EQ(result(), "Retry\n");
  // The result file can appear before the screen is redrawn, so wait for the old text to return.
  ASSERT_TRUE(pane_->wait_for_text("row 14 of"));
  std::string screen = pane_->capture();
  while (!screen.empty() && screen.back() == '\n') screen.pop_back();
  EXPECT_EQ(screen + "\n", expected);
  // The cursor returns to where the shell left it: row 28, column 8, counted from 0, just after
  // "prompt> ".
  EXPECT_EQ(pane_->cursor(), std::make_pair(28, 8));
}

TEST_F(AlertBoxTest, TwoAlertsOneAfterTheOther) {
  // --repeat 2 shows the same box twice and appends one answer line per box.
  start_words("QRD", "--repeat 2 " + shell_quote(kMessage) + " " + shell_quote(kCode));
  wait_for_box();
  pane_->send_keys({"Right", "Enter"});
  ASSERT_EQ(result(1), "Retry\n");
  // The second box starts afresh on the first choice.
  wait_for_box();
  EXPECT_TRUE(highlighted("Quit"));
  // d takes Default at once from the highlighted Quit.
  pane_->send_keys({"d"});
  EXPECT_EQ(result(2), "Retry\nDefault\n");
  EXPECT_EQ(status(), "0\n");
}

TEST_F(AlertBoxTest, NoAlertWithoutAUsableTerminal) {
  struct Case {
    const char* name;
    const char* prefix;  // runs the driver
  };
  const Case cases[] = {
      {"TERM unset", "env -u TERM"},
      {"TERM empty", "env TERM="},
      {"dumb terminal", "env TERM=dumb"},
      {"unknown terminal", "env TERM=no-such-terminal-xy"},
      {"no controlling terminal", "setsid -w"},
  };
  // All cases run one after another in a single pane, each with its own numbered result and status
  // files, e.g. result0 and status0.
  std::string command = "true";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    command += std::string("; ") + cases[i].prefix + " " + shell_quote(ALERT_DRIVER) + " result" +
               n + " Q 'the message' < /dev/null; echo $? > status" + n;
  }
  // No locale is passed here, unlike in start_words.
  pane_ = std::make_unique<TmuxPane>(100, 30, command + "; exec sleep 600", dir_.path());
  ASSERT_TRUE(pane_->started());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string n = std::to_string(i);
    // Each case must end with status 3 and write "no terminal" instead of a choice.
    EXPECT_EQ(wait_for_file(dir_.file("status" + n)), "3\n");
    EXPECT_EQ(wait_for_file(dir_.file("result" + n)), "no terminal\n");
  }
}

}  // namespace
}  // namespace xy::test
