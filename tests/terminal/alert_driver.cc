// Shows the terminal alert with the lines and choices given on the command
// line and writes the name of each choice taken to a file, one per line, so
// that a test driving a terminal can see what the alert returned.
//
//   alert_driver RESULT_FILE CHOICES [--repeat N] [--fault-when FILE] LINE...
//
// CHOICES is a string of the letters Q, R and D in that order ("QRD", "Q").
// With --fault-when, the driver makes a real memory fault (SIGSEGV) as soon as
// FILE exists, wherever it stands, as a bug of the program's own would.
// Without a usable terminal, RESULT_FILE gets "no terminal" and the status is 3.
// A signal that ends the run while the box is up adds "ended N" (N the status
// it gives) and ends the driver with that status.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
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

// Watches for `trigger` from a thread of its own and then writes to a page
// that may not be written: the fault comes from the hardware, not from a
// signal that some process sent.
void fault_when_exists(const std::string& trigger) {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) std::abort();
  std::thread([trigger, page] {
    while (access(trigger.c_str(), F_OK) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *static_cast<volatile char*>(page) = 1;
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: alert_driver RESULT_FILE CHOICES [--repeat N] [--fault-when FILE] "
                 "LINE...\n");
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
  if (next + 1 < argc && std::strcmp(argv[next], "--fault-when") == 0) {
    fault_when_exists(argv[next + 1]);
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
