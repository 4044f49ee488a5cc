/*
 * Runs a converter in-process and checks its outputs; every failed check prints a FINDING to
 * standard error and aborts. run_converter gives the run a console that drops everything and an
 * error output that keeps its bytes, which expect_clean_run shows when the run fails. visible
 * turns the bytes of each report into printable text.
 */
#include "fuzz/checks.h"

#include <cstdio>
#include <cstdlib>

#include "common/console.h"
#include "common/runtime.h"
#include "fuzz/work_dir.h"

namespace xy::fuzz {
namespace {

// Drops everything the run writes to its console, so a fuzz run prints no usage text.
class DiscardedOutput : public Output {
 public:
  void write(BytesView) override {}
};

// Collects the run's error output for the RunResult.
class KeptOutput : public Output {
 public:
  void write(BytesView bytes) override { text.append(bytes); }
  Bytes text;
};

// Printable form of bytes: non-printable bytes as \xNN.
std::string visible(BytesView bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    // The backslash is escaped too, so a literal "\x" in the text is never taken for an escaped
    // byte: 0x1A shows as \x1A and '\' as \x5C.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escape[8];
      // Eight bytes hold the four characters of "\xNN" and the terminating NUL.
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    }
  }
  return text;
}

// substr stops at the end of text, so a text shorter than head compares unequal instead of
// throwing.
bool starts_with(BytesView text, BytesView head) { return text.substr(0, head.size()) == head; }

bool ends_with(BytesView text, BytesView tail) {
  // The size test comes first, since the subtraction would wrap around for a text shorter than
  // tail.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  // Each name is preceded by a blank, so the list follows "left" directly; an empty list gives "".
  for (const std::string& name : names) text += " " + name;
  return text;
}

}  // namespace

RunResult run_converter(const ConverterSettings& settings, const std::string& input) {
  DiscardedOutput console;
  KeptOutput error_output;
  NoTerminalAlert alert;
  Runtime rt(system_disk(), console, error_output, alert);
  const int status = convert(settings, {input}, rt);
  return {status, error_output.text};
}

void expect_clean_run(const char* program, const RunResult& run,
                      const std::vector<std::string>& expected) {
  const std::vector<std::string> found = list_files();
  // list_files sorts the names, so `expected` must be given in sorted order.
  if (run.status == 0 && found == expected) return;
  std::fprintf(stderr,
               "\nFINDING: %s ended with status %d and left%s (expected status 0 and%s)\n"
               "  error output: %s\n",
               program, run.status, joined(found).c_str(), joined(expected).c_str(),
               visible(run.error_output).c_str());
  std::abort();
}

Bytes output(const std::string& name) {
  Bytes text;
  // A missing output is reported with empty text.
  if (!read_file(name, &text)) finding("cannot be read", name, text);
  return text;
}

void expect_export(const std::string& name, BytesView text) {
  // An export with no lines writes nothing, so empty passes.
  if (text.empty() || ends_with(text, "\r\n\x1A")) return;
  finding("is not empty and does not end in CR LF 0x1A", name, text);
}

void expect_wrapped(const std::string& name, BytesView text, BytesView head, BytesView tail) {
  if (!starts_with(text, head)) finding("does not begin with its head", name, text);
  if (!ends_with(text, tail)) finding("does not end with its tail", name, text);
  // Head and tail can both match and still overlap: "ABC" has head "AB" and tail "BC" but only 3
  // of the 4 bytes needed. Aborting here keeps the length subtraction below from wrapping.
  if (text.size() < head.size() + tail.size()) finding("head and tail overlap", name, text);
  const BytesView body = text.substr(head.size(), text.size() - head.size() - tail.size());
  if (!body.empty() && !ends_with(body, "\r\n")) {
    finding("has a body that does not end in CR LF", name, text);
  }
}

void expect_same(const std::string& name, BytesView text, const std::string& other_name,
                 BytesView other) {
  if (text == other) return;
  std::fprintf(stderr, "\nFINDING: %s differs from %s\n  %s\n  %s\n", name.c_str(),
               other_name.c_str(), visible(text).c_str(), visible(other).c_str());
  std::abort();
}

void finding(const std::string& what, const std::string& name, BytesView text) {
  // A text of 64 bytes or fewer appears whole in both lines.
  constexpr std::size_t kShown = 64;
  std::fprintf(stderr, "\nFINDING: %s %s (%zu bytes)\n  begins: %s\n  ends:   %s\n", name.c_str(),
               what.c_str(), text.size(), visible(text.substr(0, kShown)).c_str(),
               visible(text.substr(text.size() > kShown ? text.size() - kShown : 0)).c_str());
  std::abort();
}

}  // namespace xy::fuzz
