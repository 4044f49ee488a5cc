/*
 * Shared setup and helpers for the terminal tests. SetUp copies the program into a directory of
 * its own and writes the font; start runs it under setpriv in a fresh TmuxPane through a shell
 * line that leaves pid, error output, terminal modes and exit status in files under `out_`, keyed
 * by `tag`. status, pid, error_output and terminal_modes read those files back, and the alert
 * helpers poll the pane's screen. Every per-run file is found only through the same `tag` that was
 * passed to start.
 */
#include "tests/terminal/tarnisk_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace xy::test {

const char kTimesAfm[] =
    "StartFontMetrics 2.0\r\n"
    "FontName Times-Roman\r\n"
    "StartCharMetrics 4\r\n"
    "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;\r\n"
    "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;\r\n"
    "C 92 ; WX 278 ; N backslash ; B -9 -14 287 676 ;\r\n"
    "C 161 ; WX 333 ; N exclamdown ; B 118 -218 215 468 ;\r\n"
    "EndCharMetrics\r\n"
    "EndFontMetrics\r\n";

const char kDosError5[] = "(DOS Error 5)";

namespace {

// Puts a backslash before every regex special character (`$&` in the replacement is the match
// itself), so "a.b(1)" becomes "a\.b\(1\)" and the message is matched literally.
std::string regex_escaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

}  // namespace

void expect_quit_output(const std::string& err, const std::string& message) {
  static const std::string routine = R"(\r\nCalled from [A-Z_]+\([0-9]+\)  )";
  // regex_match needs the whole output to fit: the leading CR LF, the message, then one or more
  // routine lines, with nothing else before or after.
  const std::regex form("\r\n" + regex_escaped(message) + "(" + routine + ")+");
  EXPECT_TRUE(std::regex_match(err, form)) << visible(err);
  const std::string last = err.substr(err.rfind("\r\n") + 2);
  // The text after the last CR LF is the last routine line, and it must be the one for MAIN.
  EXPECT_EQ(last.rfind("Called from MAIN(", 0), 0u) << visible(err);
}

void TarniskRunTest::SetUp() {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  if (geteuid() != 0) GTEST_SKIP() << "running as an unprivileged user needs root";
  // The build directory may be out of that user's reach.
  program_ = bin_.file("tarnisk");
  std::filesystem::copy_file(TARNISK_PROGRAM, program_);
  // Mode 0755 lets uid 65534 execute the copy.
  chmod(program_.c_str(), 0755);
  write_file(work_.file("times.afm"), kTimesAfm);
  // Mode 0644 lets the unprivileged run read the font.
  chmod(work_.file("times.afm").c_str(), 0644);
}

std::unique_ptr<TmuxPane> TarniskRunTest::start(const std::string& input, const std::string& tag) {
  // Each per-run file is `tag` plus an extension in `out_`, quoted for the shell.
  auto file = [&](const char* extension) { return shell_quote(out_.file(tag + extension)); };
  // A shell of its own notes the process id, which the program keeps.
  std::string run = "sh -c 'echo $$ > \"$0\"; exec \"$@\"' " + file(".pid") +
                    " setpriv --reuid=65534 --regid=65534 --clear-groups " +
                    shell_quote(program_) + " " + shell_quote(input);
  // With no redirection the error output goes to the pane, where the screen can be checked for it.
  if (!error_output_on_terminal_) run += " 2>" + file(".err");
  // The modes are taken before the status is written, so that they are there
  // once the status is.
  const std::string command = "echo 'text before the run'; " + run + "; status=$?; stty -a > " +
                              file(".stty") + "; echo $status > " + file(".status") +
                              "; exec sleep 600";
  // The trailing sleep keeps the pane's shell alive, so the screen stays readable after the run
  // ends.
  auto pane = std::make_unique<TmuxPane>(100, 30, command, work_.path(), locale_);
  EXPECT_TRUE(pane->started());
  return pane;
}

AlertBox TarniskRunTest::wait_for_alert(const TmuxPane& pane, const std::string& first_line) {
  std::string screen;
  // The last screen captured is kept, so the failure message and the box come from the screen the
  // check saw.
  const bool shown = pane.wait_for([&](const std::string& s) {
    screen = s;
    return shows_alert(s, first_line);
  });
  EXPECT_TRUE(shown) << "no alert \"" << first_line << "\"; the screen:\n" << screen;
  // An empty AlertBox stands in when no box was found by the deadline.
  return find_alert_box(screen).value_or(AlertBox{});
}

AlertBox TarniskRunTest::wait_for_any_alert(const TmuxPane& pane) {
  std::string screen;
  const bool shown = pane.wait_for([&](const std::string& s) {
    screen = s;
    return find_alert_box(s).has_value();
  });
  EXPECT_TRUE(shown) << "no alert; the screen:\n" << screen;
  return find_alert_box(screen).value_or(AlertBox{});
}

bool TarniskRunTest::quit_highlighted(const TmuxPane& pane) {
  // Captures with attributes and looks for reverse video switched on right before " Quit ".
  return pane.wait_for([](const std::string& s) { return s.find("\x1b[7m Quit ") != s.npos; },
                       true);
}

std::string TarniskRunTest::status(const std::string& tag) {
  // Waits for one complete line; after the timeout it returns whatever the file holds, possibly
  // empty.
  return wait_for_file(out_.file(tag + ".status"));
}

std::string TarniskRunTest::error_output(const std::string& tag) {
  return read_file(out_.file(tag + ".err"));
}

pid_t TarniskRunTest::pid(const std::string& tag) {
  const std::string text = wait_for_file(out_.file(tag + ".pid"));
  // An empty file, after the wait, gives -1.
  return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}

std::string TarniskRunTest::terminal_modes(const std::string& tag) {
  // The modes are written before the status, so once the status is there the stty file is
  // complete.
  status(tag);
  return read_file(out_.file(tag + ".stty"));
}

void TarniskRunTest::expect_outputs_as_for(const std::string& afm,
                                           const std::vector<std::string>& outputs) {
  ScopedTempDir reference;
  write_file(reference.file("times.afm"), afm);
  RunOptions options;
  options.dir = reference.path();
  // The reference run uses the current user and no terminal; if it fails, the rest of this check
  // is skipped.
  ASSERT_EQ(run_program("tarnisk", {"times.afm"}, options).status, 0);
  // Both the set of file names and the named files' contents must match.
  EXPECT_EQ(list_dir(work_.path()), list_dir(reference.path()));
  for (const std::string& name : outputs) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_file(work_.file(name)), read_file(reference.file(name)));
  }
}

}  // namespace xy::test
