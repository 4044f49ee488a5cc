#include "common/terminal_alert.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/alert_signals.h"
#include "common/cp437_glyphs.h"
#include "common/signals.h"

namespace xy {

// What the alert needs to know of a terminal before it draws on it.
struct TerminalTraits {
  bool can_draw = false;       // cursor addressing, not a hard-copy or generic terminal
  std::string sc_sequence;     // empty where the terminal cannot save the cursor
  std::string rc_sequence;
  std::string leave_sequence;  // off the alternate screen, the cursor shown
};

// Defined at the end of this file, away from the macros of <term.h>.
static TerminalTraits look_up_terminal(const char* term, int fd);

namespace {

constexpr int kEscDelayMs = 25;   // a bare Esc must not wait for a sequence
constexpr int kPollMs = 250;      // how often a resized window or a signal is noticed
constexpr int kSequenceMs = 50;   // between the bytes of one mouse report
constexpr int kGap = 2;           // blanks between two choices

const char* name_of(Choice choice) {
  switch (choice) {
    case Choice::Quit: return "Quit";
    case Choice::Retry: return "Retry";
    case Choice::Default: return "Default";
  }
  return "";
}

int cell_width(Choice choice) { return static_cast<int>(std::strlen(name_of(choice))) + 2; }

// Greedy wrapping at blanks; the blanks at a break are dropped, and a word
// wider than the window is cut. Every byte shows as one glyph, one column.
std::vector<std::string> wrap(const std::string& text, size_t width) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (text.size() - start > width) {
    size_t cut = text.rfind(' ', start + width);
    size_t next;
    if (cut == std::string::npos || cut <= start) {
      cut = start + width;
      next = cut;
    } else {
      next = cut;
      while (cut > start && text[cut - 1] == ' ') --cut;
    }
    while (next < text.size() && text[next] == ' ') ++next;
    rows.push_back(text.substr(start, cut - start));
    start = next;
  }
  if (start < text.size() || rows.empty()) rows.push_back(text.substr(start));
  return rows;
}

// Where everything of the box lies in a window of the given size.
struct BoxLayout {
  std::vector<std::string> rows;
  int top = 0, left = 0, height = 0, width = 0;
  int choice_row = 0;
  std::vector<int> choice_col;  // first column of each choice's cell

  // The index of the choice shown at (row, col), or -1.
  int choice_at(int row, int col, const std::vector<Choice>& choices) const {
    if (row != choice_row) return -1;
    for (size_t i = 0; i < choices.size(); ++i) {
      if (col >= choice_col[i] && col < choice_col[i] + cell_width(choices[i]))
        return static_cast<int>(i);
    }
    return -1;
  }
};

BoxLayout lay_out(const std::vector<std::string>& lines, const std::vector<Choice>& choices,
                  int screen_rows, int screen_cols) {
  BoxLayout box;
  const int text_width = std::max(1, screen_cols - 4);  // border and one blank on each side
  for (const std::string& line : lines) {
    for (std::string& row : wrap(line, text_width)) box.rows.push_back(std::move(row));
  }
  int choices_width = 0;
  for (Choice choice : choices) choices_width += cell_width(choice);
  choices_width += kGap * (static_cast<int>(choices.size()) - 1);

  int content = choices_width;
  for (const std::string& row : box.rows) content = std::max(content, static_cast<int>(row.size()));
  box.width = std::min(content + 4, screen_cols);
  box.height = static_cast<int>(box.rows.size()) + 4;  // borders, a blank row, the choices
  box.top = std::max(0, (screen_rows - box.height) / 2);
  box.left = std::max(0, (screen_cols - box.width) / 2);
  box.choice_row = box.top + box.height - 2;
  int col = box.left + std::max(2, (box.width - choices_width) / 2);
  for (Choice choice : choices) {
    box.choice_col.push_back(col);
    col += cell_width(choice) + kGap;
  }
  return box;
}

// The message holds file names, which may hold any byte: each is drawn as
// its glyph, so that none can move the cursor or switch the terminal's mode.
void draw(const BoxLayout& box, const std::vector<Choice>& choices, size_t highlight,
          const TerminalGlyphs& glyphs) {
  erase();
  const int bottom = box.top + box.height - 1;
  const int right = box.left + box.width - 1;
  mvhline(box.top, box.left + 1, ACS_HLINE, box.width - 2);
  mvhline(bottom, box.left + 1, ACS_HLINE, box.width - 2);
  mvvline(box.top + 1, box.left, ACS_VLINE, box.height - 2);
  mvvline(box.top + 1, right, ACS_VLINE, box.height - 2);
  mvaddch(box.top, box.left, ACS_ULCORNER);
  mvaddch(box.top, right, ACS_URCORNER);
  mvaddch(bottom, box.left, ACS_LLCORNER);
  mvaddch(bottom, right, ACS_LRCORNER);
  for (size_t i = 0; i < box.rows.size(); ++i) {
    mvaddnwstr(box.top + 1 + static_cast<int>(i), box.left + 2, glyphs.wide(box.rows[i]).c_str(),
               std::max(0, box.width - 4));
  }
  for (size_t i = 0; i < choices.size(); ++i) {
    if (i == highlight) attron(A_REVERSE);
    mvprintw(box.choice_row, box.choice_col[i], " %s ", name_of(choices[i]));
    if (i == highlight) attroff(A_REVERSE);
  }
  // Where the cursor cannot be hidden, it rests on the highlighted choice.
  move(box.choice_row, box.choice_col[highlight]);
  refresh();
}

// One ncurses screen on the terminal, from newterm to delscreen.
class Screen {
 public:
  Screen(const std::string& term, FILE* in, FILE* out) : in_(in), out_(out) {
    screen_ = newterm(term.c_str(), out, in);
    if (screen_ == nullptr) return;
    set_term(screen_);
    raw();  // Ctrl+C and Ctrl+Z are plain keys while the box is up
    noecho();
    keypad(stdscr, TRUE);
    typeahead(-1);  // pending keys must not cut a redraw short
    set_escdelay(kEscDelayMs);
    curs_set(0);
    mouseinterval(0);  // presses and releases as they come, no click timing
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED, nullptr);
  }
  ~Screen() {
    if (screen_ == nullptr) return;
    if (!has_alternate_screen()) {
      // Without an alternate screen the box would stay on the window.
      erase();
      refresh();
    }
    endwin();
    delscreen(screen_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool ok() const { return screen_ != nullptr; }

  // Takes the window's new size when it has changed; true if it has.
  bool follow_resize() {
    struct winsize size = {};
    if (ioctl(fileno(out_), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
      return false;
    if (size.ws_row == LINES && size.ws_col == COLS) return false;
    resize_term(size.ws_row, size.ws_col);
    return true;
  }

  // True when the terminal has gone away (hang-up), so that no key can come.
  bool input_gone() const {
    struct pollfd p = {fileno(in_), POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

 private:
  static bool has_alternate_screen() {
    const char* smcup = tigetstr("smcup");
    return smcup != nullptr && smcup != reinterpret_cast<char*>(-1) && *smcup != '\0';
  }
  SCREEN* screen_ = nullptr;
  FILE* in_;
  FILE* out_;
};

// A mouse report: a press or release of the first button at a cell.
struct Click {
  bool press;
  int row, col;
};

// Reads the rest of an SGR mouse report, "ESC [ < b ; x ; y M" (press) or
// "... m" (release), after its "ESC [ <". ncurses only knows the report form
// that the terminal description names, and a terminal may send this one.
std::optional<Click> read_sgr_report() {
  timeout(kSequenceMs);
  std::string body;
  int c;
  while ((c = getch()) != ERR && body.size() < 24) {
    if (c == 'M' || c == 'm') break;
    if ((c < '0' || c > '9') && c != ';') return std::nullopt;
    body.push_back(static_cast<char>(c));
  }
  if (c != 'M' && c != 'm') return std::nullopt;
  int button = 0, x = 0, y = 0;
  if (std::sscanf(body.c_str(), "%d;%d;%d", &button, &x, &y) != 3) return std::nullopt;
  // Modifier bits (4, 8, 16) aside, 0 is the first button; motion and wheel
  // reports have other bits set.
  if ((button & ~28) != 0) return std::nullopt;
  return Click{c == 'M', y - 1, x - 1};
}

// After a bare ESC from getch: either the user's Esc, or the start of a
// sequence that the terminal description does not name.
enum class EscKind { Esc, Mouse, Ignored };

EscKind read_after_esc(std::optional<Click>& click) {
  timeout(0);  // what belongs to a sequence has already arrived
  const int first = getch();
  if (first == ERR) return EscKind::Esc;
  if (first != '[') {
    ungetch(first);  // Esc typed just before another key
    return EscKind::Esc;
  }
  timeout(kSequenceMs);
  const int second = getch();
  if (second == '<') {
    click = read_sgr_report();
    return click ? EscKind::Mouse : EscKind::Ignored;
  }
  // An unknown control sequence: drop it up to its final byte.
  for (int c = second; c != ERR && !(c >= 0x40 && c <= 0x7E); c = getch()) {
  }
  return EscKind::Ignored;
}

std::optional<Click> mouse_event() {
  MEVENT event;
  if (getmouse(&event) != OK) return std::nullopt;
  if (event.bstate & BUTTON1_PRESSED) return Click{true, event.y, event.x};
  if (event.bstate & BUTTON1_RELEASED) return Click{false, event.y, event.x};
  return std::nullopt;
}

std::optional<size_t> choice_by_letter(int key, const std::vector<Choice>& choices) {
  if (key < 0 || key > 0x7F || !std::isalpha(key)) return std::nullopt;
  for (size_t i = 0; i < choices.size(); ++i) {
    if (std::toupper(key) == name_of(choices[i])[0]) return i;
  }
  return std::nullopt;
}

class TerminalAlert : public Alert {
 public:
  // The glyphs come from the locale in force now; ncurses takes the same one
  // for its output when the screen is made.
  TerminalAlert(std::string term, TerminalTraits traits, FILE* in, FILE* out)
      : term_(std::move(term)), traits_(std::move(traits)), in_(in), out_(out) {}
  ~TerminalAlert() override {
    fclose(in_);
    fclose(out_);
  }
  TerminalAlert(const TerminalAlert&) = delete;
  TerminalAlert& operator=(const TerminalAlert&) = delete;

  Choice ask(const std::vector<Bytes>& lines, const std::vector<Choice>& choices) override {
    if (choices.empty()) return Choice::Quit;
    fflush(stdout);  // what the run wrote before must be on the window under the box
    fflush(stderr);
    // The alternate screen brings the text back, but ncurses leaves the cursor
    // at the start of its row; the run's next output belongs behind its last.
    write_to_terminal(traits_.sc_sequence);
    const Choice taken = ask_on_screen(lines, choices);
    write_to_terminal(traits_.rc_sequence);
    // The terminal is as it was before the box: now a signal that came while
    // it was up may end the run, with the status that signal gives; an
    // interrupt as a cancel, which the caller carries out.
    const int signo = BoxSignals::take_noted();
    if (signo == SIGINT) {
      set_cancel_requested(true);
      return Choice::Quit;
    }
    if (signo != 0) throw RunEnded{128 + signo};
    return taken;
  }

 private:
  Choice ask_on_screen(const std::vector<std::string>& lines, const std::vector<Choice>& choices) {
    BoxSignals signals(fileno(out_), traits_.leave_sequence);
    Screen screen(term_, in_, out_);
    // A terminal that cannot be drawn on after all leaves the run nothing
    // else to answer; it ends as it does without a terminal.
    if (!screen.ok()) return Choice::Quit;
    for (;;) {
      if (std::optional<Choice> taken = show_once(screen, lines, choices)) return *taken;
      endwin();  // Esc: the box closes, and the next round shows it again
    }
  }

  void write_to_terminal(const std::string& sequence) {
    if (sequence.empty()) return;
    fputs(sequence.c_str(), out_);
    fflush(out_);
  }

  // Shows the box until a choice is taken (returned) or Esc closes it.
  std::optional<Choice> show_once(Screen& screen, const std::vector<std::string>& lines,
                                  const std::vector<Choice>& choices) {
    size_t highlight = 0;
    int pressed = -1;
    screen.follow_resize();
    BoxLayout box = lay_out(lines, choices, LINES, COLS);
    for (;;) {
      // The box closes, and ask() ends the run; the choice does not count.
      if (BoxSignals::noted() != 0) return Choice::Quit;
      draw(box, choices, highlight, glyphs_);
      timeout(kPollMs);
      const int key = getch();
      std::optional<Click> click;
      switch (key) {
        case ERR:
          if (screen.input_gone()) return Choice::Quit;
          if (screen.follow_resize()) box = lay_out(lines, choices, LINES, COLS);
          continue;
        case KEY_RESIZE:
          box = lay_out(lines, choices, LINES, COLS);
          continue;
        case KEY_LEFT:
        case KEY_UP:
        case KEY_BTAB:
          highlight = (highlight + choices.size() - 1) % choices.size();
          continue;
        case KEY_RIGHT:
        case KEY_DOWN:
        case '\t':
          highlight = (highlight + 1) % choices.size();
          continue;
        case '\r':
        case '\n':
        case ' ':
        case KEY_ENTER:
          return choices[highlight];
        case KEY_MOUSE:
          click = mouse_event();
          break;
        case 27:
          switch (read_after_esc(click)) {
            case EscKind::Esc: return std::nullopt;
            case EscKind::Mouse: break;
            case EscKind::Ignored: continue;
          }
          break;
        default:
          if (std::optional<size_t> index = choice_by_letter(key, choices)) return choices[*index];
          continue;
      }
      if (!click) continue;
      // A click takes the choice that was both pressed and released on.
      const int at = box.choice_at(click->row, click->col, choices);
      if (click->press) {
        pressed = at;
        if (at >= 0) highlight = static_cast<size_t>(at);
      } else {
        const bool taken = at >= 0 && at == pressed;
        pressed = -1;
        if (taken) return choices[static_cast<size_t>(at)];
      }
    }
  }

  std::string term_;
  TerminalTraits traits_;
  TerminalGlyphs glyphs_;
  FILE* in_;
  FILE* out_;
};

}  // namespace

std::unique_ptr<Alert> open_terminal_alert() {
  const char* term = getenv("TERM");
  if (term == nullptr || *term == '\0') return nullptr;
  FILE* in = fopen("/dev/tty", "re");
  if (in == nullptr) return nullptr;
  FILE* out = fopen("/dev/tty", "we");
  TerminalTraits traits;
  if (out != nullptr && isatty(fileno(in))) traits = look_up_terminal(term, fileno(out));
  if (!traits.can_draw) {
    fclose(in);
    if (out != nullptr) fclose(out);
    return nullptr;
  }
  return std::make_unique<TerminalAlert>(term, std::move(traits), in, out);
}

}  // namespace xy

// <term.h> defines a macro for every terminal capability ("lines",
// "columns", ...), so it comes last, after all code that might use such a name.
#include <term.h>

namespace xy {

namespace {

// A capability's string, or empty where the terminal lacks it or needs
// padding, which only the terminfo output routines know how to send.
std::string plain_string(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  const std::string text = value;
  return text.find("$<") == std::string::npos ? text : "";
}

}  // namespace

// Looks the terminal up without drawing anything: newterm itself would switch
// to the alternate screen and change the terminal's modes at every start.
static TerminalTraits look_up_terminal(const char* term, int fd) {
  TerminalTraits traits;
  TERMINAL* const before = cur_term;
  int status = 0;
  if (setupterm(term, fd, &status) != OK) {
    set_curterm(before);
    return traits;
  }
  TERMINAL* const probe = cur_term;
  const char* const cup = tigetstr("cup");
  traits.can_draw =
      cup != nullptr && cup != reinterpret_cast<char*>(-1) && !hard_copy && !generic_type;
  traits.sc_sequence = plain_string("sc");
  traits.rc_sequence = plain_string("rc");
  if (traits.sc_sequence.empty() || traits.rc_sequence.empty()) {
    traits.sc_sequence.clear();
    traits.rc_sequence.clear();
  }
  traits.leave_sequence = plain_string("rmcup") + plain_string("cnorm");
  set_curterm(before);
  del_curterm(probe);
  return traits;
}

}  // namespace xy
