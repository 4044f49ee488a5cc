#pragma once
// A Runtime for in-process tests: console and error output kept in strings,
// an alert that answers from a script and records what it was shown.
#include <deque>
#include <string>
#include <vector>

#include "common/disk.h"
#include "common/runtime.h"

namespace xy::test {

class StringOutput : public Output {
 public:
  void write(BytesView bytes) override { text.append(bytes); }
  std::string text;
};

class ScriptedAlert : public Alert {
 public:
  struct Shown {
    std::vector<Bytes> lines;
    std::vector<Choice> choices;
  };
  // Answers with the queued choices in order; Quit once they run out.
  Choice ask(const std::vector<Bytes>& lines, const std::vector<Choice>& choices) override;

  std::deque<Choice> answers;
  std::vector<Shown> shown;
};

struct TestRuntime {
  explicit TestRuntime(Disk& disk = system_disk()) : rt(disk, console, error_output, alert) {}
  StringOutput console;
  StringOutput error_output;
  ScriptedAlert alert;
  Runtime rt;
};

}  // namespace xy::test
