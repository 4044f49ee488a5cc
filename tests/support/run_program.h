#pragma once
// Runs one of the real programs as a child process, without a controlling
// terminal (so its console lines go to standard output), in a given directory.
#include <functional>
#include <string>
#include <vector>

namespace xy::test {

struct RunOptions {
  std::string dir;                 // working directory of the child
  bool as_nobody = false;          // run as uid/gid 65534 (needs root)
  long file_size_limit = -1;       // RLIMIT_FSIZE in bytes, -1 for none
  std::string stdin_bytes;         // what the child reads on standard input
  int interrupt_after_ms = -1;     // send SIGINT after this long, -1 for never
  int timeout_ms = 20000;          // killed after this long
};

struct RunResult {
  int status = -1;  // exit status; 128 + signal number when killed by one
  std::string out;  // standard output
  std::string err;  // standard error
};

// Path of a built program ("pelvaro", ...).
std::string program_path(const std::string& name);

RunResult run_program(const std::string& name, const std::vector<std::string>& args,
                      const RunOptions& options);

// True when the tests can switch to an unprivileged user.
bool can_run_as_nobody();

}  // namespace xy::test
