#pragma once
// A real terminal for tests: a tmux server of its own (a socket name no other
// test uses) with one window running a shell command. Keys are typed into it
// with send-keys and the screen is read back with capture-pane.
#include <functional>
#include <string>
#include <vector>

namespace xy::test {

class TmuxPane {
 public:
  // True when tmux can be run here.
  static bool available();

  // Starts the server and the command (run by the shell) in `dir`, in a
  // window of `cols` x `rows`, with LC_ALL set to `locale` whatever the
  // tests run in. The mouse is left to the program in the pane, and the pane
  // stays on the screen when the command has ended.
  TmuxPane(int cols, int rows, const std::string& command, const std::string& dir,
           const std::string& locale = "C");
  // Kills the server and everything that runs in it.
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  bool started() const { return started_; }

  // Types keys by their tmux names ("Enter", "Right", "C-c", "q").
  void send_keys(const std::vector<std::string>& keys);
  // Types the bytes as they are (escape sequences included).
  void send_literal(const std::string& bytes);
  // A press and a release of the first mouse button at a cell (0-based), as
  // the terminal reports them in SGR form.
  void click(int row, int col);
  void resize(int cols, int rows);

  // The screen, one line per row; with `attributes`, colours and reverse video
  // appear as escape sequences.
  std::string capture(bool attributes = false) const;
  // The cursor's row and column.
  std::pair<int, int> cursor() const;
  // A property of the pane by its tmux format ("#{pane_title}").
  std::string property(const std::string& format) const;

  // Polls the screen every 50 ms until `ready` holds for it; false when it
  // has not after `timeout_ms`.
  bool wait_for(const std::function<bool(const std::string&)>& ready, bool attributes = false,
                int timeout_ms = 10000) const;
  bool wait_for_text(const std::string& text, int timeout_ms = 10000) const;

 private:
  bool tmux(const std::vector<std::string>& args, std::string* out = nullptr) const;

  std::string socket_;
  std::string socket_path_;
  bool started_ = false;
};

// True when a locale of that name exists here ("C.UTF-8").
bool locale_available(const std::string& name);

// True when a screen captured with its attributes has text on a red
// background anywhere.
bool has_red_background(const std::string& screen);

// The text in single quotes for the shell.
std::string shell_quote(const std::string& text);

// The rows of a captured screen.
std::vector<std::string> screen_rows(const std::string& screen);

// Waits up to `timeout_ms` for a file to hold at least `lines` complete lines
// and returns its content (what it holds by then, when they never came).
std::string wait_for_file(const std::string& path, int lines = 1, int timeout_ms = 10000);

}  // namespace xy::test
