#include "common/runtime.h"

#include <string>
#include <utility>
#include <vector>

#include "common/signals.h"

namespace xy {

Runtime::Runtime(Disk& disk, Output& console, Output& error_output, Alert& alert)
    : disk_(disk), console_(console), error_output_(error_output), alert_(alert) {}

void Runtime::console_line(BytesView text, Site where) {
  console_.write("\r\n");
  console_.show(text);
  // An interrupt cuts short a console line that waits for its reader; the
  // run ends here.
  poll_cancel(where);
}

Bytes Runtime::message_of(const TableError& error) {
  Bytes message = "Error " + error.driver + "/" + std::to_string(error.subcode) + "  " +
                  error.description;
  if (!error.file.empty()) {
    message += ": " + error.file;
  } else if (!error.operation.empty()) {
    message += ": " + error.operation;
  }
  return message;
}

Choice Runtime::fail(const TableError& error, Site where) {
  // An interrupt cuts short a call that waits (the opening of a FIFO, say);
  // the failure it leaves behind is no error of the file's.
  poll_cancel(where);
  // A file held by another program is shown like every other failure: giving
  // up on it in silence would write the outputs of an empty table and end as
  // if all were well.
  std::vector<Bytes> lines = {message_of(error)};
  if (error.os_code != 0) lines.push_back("(DOS Error " + std::to_string(error.os_code) + ")");
  std::vector<Choice> choices = {Choice::Quit};
  if (error.can_retry) choices.push_back(Choice::Retry);
  if (error.can_default) choices.push_back(Choice::Default);

  Choice choice = alert_.ask(lines, choices);
  // An interrupt that came while the alert was up took it down: the choice
  // does not count.
  poll_cancel(where);
  if (choice != Choice::Quit) return choice;

  Bytes message = lines[0];
  if (error.os_code != 0) message += " " + lines[1];
  std::vector<Bytes> text = {message};
  for (Bytes& line : stack_lines("Called from ", error.operation, where)) {
    text.push_back(std::move(line));
  }
  write_error_lines(text);
  throw RunEnded{1};
}

void Runtime::poll_cancel(Site where) {
  if (!cancel_requested()) return;
  // The first routine follows "Cancelled at: " on the same row.
  std::vector<Bytes> lines = stack_lines("Cancelled at: ", "", where);
  if (lines.empty()) lines.push_back("Cancelled at: ");
  write_error_lines(lines);
  throw RunEnded{130};
}

void Runtime::report_lack_of_memory() { write_error_lines({"Not enough memory (DOS Error 8)"}); }

// Each line after a line end of its own; the line ends go as control bytes,
// the text (which may hold any byte of a file name) to be shown.
void Runtime::write_error_lines(const std::vector<Bytes>& lines) {
  for (const Bytes& line : lines) {
    error_output_.write("\r\n");
    error_output_.show(line);
  }
}

// One line per active routine, from the failing operation outwards to MAIN.
// The operation is the platform's own and has no source line of its own; each
// routine shows the line it was at when the failure came.
std::vector<Bytes> Runtime::stack_lines(const char* first_prefix, const std::string& operation,
                                        Site where) const {
  std::vector<Bytes> out;
  auto add = [&](const char* prefix, const std::string& name, unsigned line) {
    out.push_back(prefix + name + "(" + std::to_string(line) + ")  ");
  };
  const char* prefix = first_prefix;
  if (!operation.empty()) {
    add(prefix, operation, 0);
    prefix = "Called from ";
  }
  for (std::size_t i = frames_.size(); i-- > 0;) {
    unsigned line = i + 1 == frames_.size() ? where.line() : frames_[i].line;
    add(prefix, frames_[i].name, line);
    prefix = "Called from ";
  }
  return out;
}

void Runtime::enter(const char* routine, Site called_from) {
  if (!frames_.empty()) frames_.back().line = called_from.line();
  frames_.push_back({routine, 0});
}

void Runtime::leave() {
  if (!frames_.empty()) frames_.pop_back();
}

}  // namespace xy
