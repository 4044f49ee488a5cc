// Shows the terminal alert with the lines and choices given on the command
// line and writes the name of each choice taken to a file, one per line, so
// that a test driving a terminal can see what the alert returned.
//
//   alert_driver RESULT_FILE CHOICES [--repeat N] LINE...
//
// CHOICES is a string of the letters Q, R and D in that order ("QRD", "Q").
// Without a usable terminal, RESULT_FILE gets "no terminal" and the status is 3.
// A signal that ends the run while the box is up adds "ended N" (N the status
// it gives) and ends the driver with that status.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/cp437_glyphs.h"
#include "common/terminal_alert.h"

namespace {

const char* name_of(xy::Choice choice) {
  switch (choice) {
    case xy::Choice::Quit: return "Quit";
    case xy::Choice::Retry: return "Retry";
    case xy::Choice::Default: return "Default";
  }
  return "?";
}

bool parse_choices(const char* letters, std::vector<xy::Choice>& choices) {
  for (const char* c = letters; *c; ++c) {
    switch (*c) {
      case 'Q': choices.push_back(xy::Choice::Quit); break;
      case 'R': choices.push_back(xy::Choice::Retry); break;
      case 'D': choices.push_back(xy::Choice::Default); break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: alert_driver RESULT_FILE CHOICES [--repeat N] LINE...\n");
    return 2;
  }
  std::vector<xy::Choice> choices;
  if (!parse_choices(argv[2], choices)) {
    std::fprintf(stderr, "choices are letters of QRD\n");
    return 2;
  }
  int next = 3;
  int repeat = 1;
  if (next + 1 < argc && std::strcmp(argv[next], "--repeat") == 0) {
    repeat = std::atoi(argv[next + 1]);
    next += 2;
  }
  std::vector<xy::Bytes> lines(argv + next, argv + argc);

  xy::use_locale_character_set();  // as a converter does at its start
  FILE* result = std::fopen(argv[1], "w");
  if (result == nullptr) return 2;
  std::unique_ptr<xy::Alert> alert = xy::open_terminal_alert();
  if (!alert) {
    std::fputs("no terminal\n", result);
    std::fclose(result);
    return 3;
  }
  int status = 0;
  try {
    for (int i = 0; i < repeat; ++i) {
      std::fprintf(result, "%s\n", name_of(alert->ask(lines, choices)));
      std::fflush(result);
    }
  } catch (const xy::RunEnded& ended) {
    std::fprintf(result, "ended %d\n", ended.status);
    status = ended.status;
  }
  std::fclose(result);
  return status;
}
