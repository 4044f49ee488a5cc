#include "common/runtime.h"

#include <string>

#include "common/signals.h"

namespace xy {

Runtime::Runtime(Disk& disk, Output& console, Output& error_output, Alert& alert)
    : disk_(disk), console_(console), error_output_(error_output), alert_(alert) {}

void Runtime::console_line(BytesView text) {
  Bytes line = "\r\n";
  line.append(text);
  console_.write(line);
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
  if (choice != Choice::Quit) return choice;

  Bytes text = "\r\n" + lines[0];
  if (error.os_code != 0) text += " " + lines[1];
  text += stack_lines("Called from ", error.operation, where);
  error_output_.write(text);
  throw RunEnded{1};
}

void Runtime::poll_cancel(Site where) {
  if (!cancel_requested()) return;
  Bytes text = "\r\nCancelled at: ";
  Bytes lines = stack_lines("", "", where);
  // The first line follows "Cancelled at: " on the same row.
  if (lines.size() >= 2) lines.erase(0, 2);
  error_output_.write(text + lines);
  throw RunEnded{130};
}

void Runtime::report_lack_of_memory() {
  error_output_.write("\r\nNot enough memory (DOS Error 8)");
}

// One line per active routine, from the failing operation outwards to MAIN.
// The operation is the platform's own and has no source line of its own; each
// routine shows the line it was at when the failure came.
Bytes Runtime::stack_lines(const char* first_prefix, const std::string& operation,
                           Site where) const {
  Bytes out;
  auto add = [&](const char* prefix, const std::string& name, unsigned line) {
    out += "\r\n";
    out += prefix;
    out += name + "(" + std::to_string(line) + ")  ";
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
