#pragma once
// What one run of a converter shares: the disk, the console, the error output,
// the stack of active routines and the standard error handler that every
// failing table or file operation goes to.
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/disk.h"

namespace xy {

// Where in the converter's code an operation was called from: the line of
// the call. Used as a default argument, current() takes the line of the
// caller. (Not std::source_location: clang 14 cannot compile libstdc++'s.)
class Site {
 public:
  static constexpr Site current(unsigned line = __builtin_LINE()) { return Site(line); }
  constexpr unsigned line() const { return line_; }

 private:
  explicit constexpr Site(unsigned line) : line_(line) {}
  unsigned line_;
};

enum class Choice { Quit, Retry, Default };

// A failed table or file operation, as the standard error handler shows it.
struct TableError {
  std::string driver;       // "TABLE", "FIXTEXT", "DELIMTEXT", "WORKAREA", "FILE"
  int subcode = 0;          // 1004, 1001, ...
  std::string description;  // "Create error", ...
  std::string file;         // the file concerned; empty where there is none
  std::string operation;    // the failing operation, e.g. "TABLE_CREATE"
  int os_code = 0;          // DOS error code; 0 when there is none
  bool can_retry = false;
  bool can_default = false;
};

// Somewhere bytes can be written to: the terminal, standard output, the error output.
class Output {
 public:
  virtual ~Output() = default;
  // The bytes as they are: the line ends that give the output its rows.
  virtual void write(BytesView bytes) = 0;
  // Text to be read: a terminal shows each byte as its glyph, so that none
  // is obeyed; everywhere else the bytes go as they are.
  virtual void show(BytesView text) { write(text); }
};

// The alert box of the standard error handler.
class Alert {
 public:
  virtual ~Alert() = default;
  // `lines` are the message and, where there is one, the "(DOS Error n)" line;
  // `choices` come in the order Quit, Retry, Default. Returns one of them.
  // A signal (n) that comes in while the alert waits and would end the
  // process ends the run: throws RunEnded{128 + n} once the terminal is as
  // before. An interrupt (SIGINT) is a cancel instead: the alert comes down,
  // returns Quit, and leaves cancel_requested() set for the caller to act on.
  virtual Choice ask(const std::vector<Bytes>& lines, const std::vector<Choice>& choices) = 0;
};

// Thrown to end a run at once (Quit, cancellation); the frame catches it,
// closes the open table with its data written and hands `status` to the
// system.
struct RunEnded {
  int status;
};

class Runtime {
 public:
  Runtime(Disk& disk, Output& console, Output& error_output, Alert& alert);

  Disk& disk() { return disk_; }

  // Console line: CR LF, then the text, on the console. Ends the run as
  // poll_cancel() does when an interrupt has come in.
  void console_line(BytesView text, Site where = Site::current());

  // The standard error handler. Returns Retry or Default; Quit writes the
  // message and the routine stack to the error output and ends the run with
  // status 1 (throws RunEnded). A failure that an interrupt brought about, or
  // that comes while one waits, ends the run as the interrupt does.
  Choice fail(const TableError& error, Site where = Site::current());

  // Ends the run with status 130 when an interrupt has come in since the start.
  // Every table operation looks here first.
  void poll_cancel(Site where = Site::current());

  // Writes what the error output says when the run ends for lack of memory.
  void report_lack_of_memory();

  // Routines of the converter (MAIN, CREATE_DB, ANALYSIS ...), innermost last.
  void enter(const char* routine, Site called_from);
  void leave();

  // The message line of an error, as the alert and the error output show it.
  static Bytes message_of(const TableError& error);

 private:
  struct Frame {
    std::string name;
    unsigned line;
  };
  std::vector<Bytes> stack_lines(const char* first_prefix, const std::string& operation,
                                 Site where) const;
  void write_error_lines(const std::vector<Bytes>& lines);

  Disk& disk_;
  Output& console_;
  Output& error_output_;
  Alert& alert_;
  std::vector<Frame> frames_;
};

// Keeps a routine on the stack of active routines while it runs.
class RoutineScope {
 public:
  RoutineScope(Runtime& rt, const char* name, Site called_from) : rt_(rt) {
    rt_.enter(name, called_from);
  }
  ~RoutineScope() { rt_.leave(); }
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;

 private:
  Runtime& rt_;
};

}  // namespace xy
