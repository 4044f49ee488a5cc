#pragma once
// Runs one of the real programs as a child process, without a controlling
// terminal (so its console lines go to standard output), in a given directory.
//
// When the environment variable XY_TEST_WRAPPER holds a command (for example
// "valgrind --error-exitcode=97 -q"), each program runs under it: the command's
// words, then the program's path and its arguments. A program under a wrapper
// gets ten times the time, and a status other than 0, 1, 2 or 130 (the only ones
// the programs give here) fails the test, so that the wrapper's error status shows
// whatever the test itself checks.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace xy::test {

struct RunOptions {
  std::string dir;                 // working directory of the child
  bool as_nobody = false;          // run as uid/gid 65534 (needs root)
  long file_size_limit = -1;       // RLIMIT_FSIZE in bytes, -1 for none
  int timeout_ms = 20000;          // killed after this long
  long memory_limit = -1;          // RLIMIT_AS in bytes, -1 for none
  std::vector<int> closed_descriptors;  // of 0, 1 and 2: closed before the start
  std::vector<std::string> environment;  // "NAME=value" on top of the test's own
  int standard_output = -1;  // a descriptor the child writes to in place of `out`
};

struct RunResult {
  int status = -1;  // exit status; 128 + signal number when killed by one
  std::string out;  // standard output (empty with RunOptions::standard_output)
  std::string err;  // standard error
};

// Options that run a program in `dir` and change nothing else.
RunOptions in_dir(const std::string& dir);

// Path of a built program ("pelvaro", ...).
std::string program_path(const std::string& name);

// A program started in the background, for tests that act on it while it
// runs (signals, a second run beside it). A program that was never waited
// for is killed when the object goes away.
class RunningProgram {
 public:
  RunningProgram(const std::string& name, const std::vector<std::string>& args,
                 const RunOptions& options);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  // True once the program has ended (it is then still to be waited for).
  bool ended();
  // Sends a signal to the program.
  void send(int signal);
  // Stops the program (SIGSTOP) and returns once it stands still; false when
  // it ended instead.
  bool stop();
  // Lets a stopped program go on.
  void resume();
  // Waits for the end, killing the program after timeout_ms, and collects
  // status and output.
  RunResult wait();

 private:
  std::string name_;
  RunOptions options_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int wstatus_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::string out_path_, err_path_;
};

RunResult run_program(const std::string& name, const std::vector<std::string>& args,
                      const RunOptions& options);

// True when the tests can switch to an unprivileged user.
bool can_run_as_nobody();

// Where in the kernel the process waits ("wait_for_partner"), as /proc shows it.
std::string kernel_wait_of(pid_t pid);

}  // namespace xy::test
