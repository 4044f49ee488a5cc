/*
 * Drives a real terminal through tmux. Each pane has its own server on a socket name built from
 * the process id and a counter, and every command goes through tmux(), which adds that socket and
 * "-f /dev/null" so no user configuration applies. tmux() uses run(), which spawns the program and
 * collects its standard output. The wait helpers poll the screen or a file every 50 ms until a
 * predicate holds or a deadline passes.
 */
#include "tests/terminal/tmux_pane.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace xy::test {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Runs a program found on PATH with the arguments; its standard output goes
// to `out` when given. Returns its exit status, or -1 when it did not run.
int run(const std::vector<std::string>& args, std::string* out) {
  int pipe_fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child except the one dup2 places on its standard
  // output, which loses the flag.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed, or read would never see end of file and the
  // loop would block forever.
  close(pipe_fds[1]);
  std::string output;
  char buffer[4096];
  ssize_t n;
  while (spawned == 0 && (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
  close(pipe_fds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (out != nullptr) *out = output;
  // A child killed by a signal counts as -1, like one that never ran.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string unique_socket() {
  static std::atomic<int> counter{0};
  // With pid 4242 the names are "xyterm-4242-0", then "xyterm-4242-1", one per pane.
  return "xyterm-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

// `tmux -V` exiting with 0 is taken as tmux being usable.
bool TmuxPane::available() { return run({"tmux", "-V"}, nullptr) == 0; }

TmuxPane::TmuxPane(int cols, int rows, const std::string& command, const std::string& dir,
                   const std::string& locale)
    : socket_(unique_socket()) {
  // Both options are set before the command can end or read a mouse report:
  // the whole invocation runs in the server before it looks at the pane.
  started_ = tmux({"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows),
                   "-c", dir, "-e", "LC_ALL=" + locale, command, ";", "set-option", "-g", "remain-on-exit", "on", ";",
                   "set-option", "-g", "mouse", "off"});
  // The socket path is asked for only when the session started, so the destructor unlinks nothing
  // otherwise.
  if (started_) {
    tmux({"display-message", "-p", "#{socket_path}"}, &socket_path_);
    while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
  }
}

TmuxPane::~TmuxPane() {
  tmux({"kill-server"});
  // The server leaves its socket file behind.
  if (!socket_path_.empty()) unlink(socket_path_.c_str());
}

bool TmuxPane::tmux(const std::vector<std::string>& args, std::string* out) const {
  // "-L" selects this pane's server by name.
  std::vector<std::string> full = {"tmux", "-L", socket_, "-f", "/dev/null"};
  full.insert(full.end(), args.begin(), args.end());
  return run(full, out) == 0;
}

void TmuxPane::send_keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

void TmuxPane::send_literal(const std::string& bytes) { tmux({"send-keys", "-l", bytes}); }

void TmuxPane::click(int row, int col) {
  // The SGR form counts from 1 and puts the column first: row 2, column 5 gives "6;3".
  const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
  // "M" ends the press and "m" the release.
  send_literal("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
}

void TmuxPane::resize(int cols, int rows) {
  tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxPane::capture(bool attributes) const {
  std::string screen;
  if (attributes) {
    // "-e" keeps the escape sequences for colours and attributes in the captured text.
    tmux({"capture-pane", "-p", "-e"}, &screen);
  } else {
    tmux({"capture-pane", "-p"}, &screen);
  }
  return screen;
}

std::pair<int, int> TmuxPane::cursor() const {
  std::string text;
  tmux({"display-message", "-p", "#{cursor_y} #{cursor_x}"}, &text);
  std::istringstream in(text);
  // When the reply does not parse, both values stay at -1.
  int row = -1, col = -1;
  in >> row >> col;
  return {row, col};
}

std::string TmuxPane::property(const std::string& format) const {
  std::string text;
  tmux({"display-message", "-p", format}, &text);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool TmuxPane::wait_for(const std::function<bool(const std::string&)>& ready, bool attributes,
                        int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // The screen is checked before the deadline, so even a timeout of 0 gives one capture.
    if (ready(capture(attributes))) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxPane::wait_for_text(const std::string& text, int timeout_ms) const {
  return wait_for([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                  false, timeout_ms);
}

bool locale_available(const std::string& name) {
  // Only the character-classification category is asked for, with no base locale to modify.
  const locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  freelocale(locale);
  return true;
}

bool has_red_background(const std::string& screen) {
  // tmux writes each change of attributes as one SGR sequence.
  static const std::regex red("\x1b\\[([0-9]+;)*41(;[0-9]+)*m");
  return std::regex_search(screen, red);
}

std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A quote ends the quoted text, is escaped, and a new quote opens: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::vector<std::string> screen_rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  // getline drops the newline, and no empty row is added after the final one.
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

std::string wait_for_file(const std::string& path, int lines, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    std::ifstream in(path, std::ios::binary);
    // A file that does not exist yet reads as empty and is polled again.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only newline-terminated lines count, so a line still being written does not end the wait.
    if (std::count(content.begin(), content.end(), '\n') >= lines) return content;
    if (std::chrono::steady_clock::now() > deadline) return content;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace xy::test
