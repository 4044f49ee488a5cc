/*
 * Starts a built program as a child process with standard input on /dev/null and its output and
 * error captured in temporary files, then lets a test signal, stop, resume or wait for it. The
 * constructor builds argv and the environment, forks, and in the child applies the RunOptions
 * before exec. wait() polls until the end or the timeout and reads the captured files; the
 * destructor kills and reaps a child not yet reaped and removes the files. Under XY_TEST_WRAPPER
 * the program runs behind the wrapper's words, with a longer timeout and a stricter status check.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/files.h"

extern char** environ;

#ifndef XY_PROGRAM_DIR
#define XY_PROGRAM_DIR "."
#endif

namespace xy::test {
namespace {

constexpr uid_t kNobody = 65534;

// A copy of the program in a directory every user can reach, since the build
// tree may lie below a directory that an unprivileged user cannot enter.
std::string world_reachable_copy(const std::string& name) {
  // Removed again when the test process ends.
  struct CopyDir {
    std::string path;
    ~CopyDir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  // Created once per test process, on first use; mkdtemp makes it 0700, hence the chmod.
  static const CopyDir dir = [] {
    std::string pattern = "/tmp/xyconv-bin-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    chmod(pattern.c_str(), 0755);
    return CopyDir{pattern};
  }();
  std::string copy = dir.path + "/" + name;
  // Each program is copied once; copy_file fails on an existing target by default.
  if (!file_exists(copy)) {
    std::filesystem::copy_file(program_path(name), copy);
    chmod(copy.c_str(), 0755);
  }
  return copy;
}

// An empty temporary file, open for the child to write to.
int temp_file(std::string* path) {
  std::string pattern = (std::filesystem::temp_directory_path() / "xyconv-io-XXXXXX").string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  *path = pattern;
  return fd;
}

// The words of XY_TEST_WRAPPER, split at blanks; empty when it is not set.
const std::vector<std::string>& wrapper_words() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out;
    const char* value = std::getenv("XY_TEST_WRAPPER");
    std::string word;
    // Splits at single spaces; runs of blanks give no empty words, e.g. "valgrind  -q" gives two
    // words.
    for (const char* c = value ? value : ""; ; ++c) {
      if (*c == ' ' || *c == '\0') {
        if (!word.empty()) out.push_back(word);
        word.clear();
        if (*c == '\0') break;
      } else {
        word += *c;
      }
    }
    return out;
  }();
  return words;
}

// The test's environment with each "NAME=value" of `settings` in place of
// the variable of that name.
std::vector<std::string> with_settings(const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  auto name_of = [](const std::string& setting) {
    // The name keeps its '=', so a setting of PATH= never replaces PATHX=.
    return setting.substr(0, setting.find('=') + 1);
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string setting = *entry;
    const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
      return name_of(s) == name_of(setting);
    });
    if (!replaced) environment.push_back(setting);
  }
  // The settings go last, in their given order.
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// A wrapper such as valgrind makes every run many times slower.
constexpr int kWrapperTimeFactor = 10;

}  // namespace

RunOptions in_dir(const std::string& dir) {
  RunOptions options;
  options.dir = dir;
  return options;
}

std::string program_path(const std::string& name) { return std::string(XY_PROGRAM_DIR) + "/" + name; }

bool can_run_as_nobody() { return geteuid() == 0; }

RunningProgram::RunningProgram(const std::string& name, const std::vector<std::string>& args,
                               const RunOptions& options)
    : name_(name), options_(options) {
  const std::string path = options.as_nobody ? world_reachable_copy(name) : program_path(name);
  int in_fd = ::open("/dev/null", O_RDONLY);
  int out_fd = temp_file(&out_path_);
  int err_fd = temp_file(&err_path_);

  // argv as the child gets it, built before the fork.
  std::vector<std::string> words = wrapper_words();
  if (words.empty()) {
    // Unwrapped, argv[0] is the bare name while execv below gets the full path; wrapped, the path
    // follows the wrapper's words.
    words.push_back(name);
  } else {
    words.push_back(path);
    // Only the copy in options_ grows, e.g. 20000 ms becomes 200000 ms under a wrapper.
    options_.timeout_ms *= kWrapperTimeFactor;
  }
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv and envp point into words and environment, which must stay alive until exec.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const bool wrapped = !wrapper_words().empty();
  std::vector<std::string> environment = with_settings(options.environment);
  std::vector<char*> envp;
  for (std::string& setting : environment) envp.push_back(setting.data());
  envp.push_back(nullptr);

  start_ = std::chrono::steady_clock::now();
  pid_ = fork();
  if (pid_ == 0) {
    setsid();  // no controlling terminal: the console is standard output
    dup2(in_fd, 0);
    dup2(options.standard_output >= 0 ? options.standard_output : out_fd, 1);
    dup2(err_fd, 2);
    signal(SIGINT, SIG_DFL);
    // Distinct exit codes tell setup failures apart in the status: 126 for chdir, 125 for dropping
    // privileges, 127 for exec.
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
    if (options.file_size_limit >= 0) {
      // Soft and hard limits are equal and are set before any privilege drop, so the program
      // cannot raise them.
      struct rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                             static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.memory_limit >= 0) {
      struct rlimit limit = {static_cast<rlim_t>(options.memory_limit),
                             static_cast<rlim_t>(options.memory_limit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    // Closed after the dup2 calls, so a listed standard descriptor stays closed in the program.
    for (int fd : options.closed_descriptors) close(fd);
    if (options.as_nobody) {
      // Groups and gid go first, since after setuid an unprivileged process can no longer change
      // them.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
    }
    // Replacing environ also makes execvp search the new PATH.
    environ = envp.data();
    if (wrapped) {
      execvp(argv[0], argv.data());
    } else {
      execv(path.c_str(), argv.data());
    }
    _exit(127);
  }
  // The parent's copies are closed; the output stays reachable through out_path_ and err_path_.
  close(in_fd);
  close(out_fd);
  close(err_fd);
  if (pid_ < 0) ADD_FAILURE() << "cannot start " << name;
}

RunningProgram::~RunningProgram() {
  // Reaping after SIGKILL leaves no zombie behind.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &wstatus_, 0);
  }
  for (const std::string* path : {&out_path_, &err_path_}) {
    if (!path->empty()) unlink(path->c_str());
  }
}

bool RunningProgram::ended() {
  if (reaped_ || pid_ <= 0) return true;
  // WNOHANG returns 0 while the child still runs.
  reaped_ = waitpid(pid_, &wstatus_, WNOHANG) == pid_;
  return reaped_;
}

void RunningProgram::send(int signal) {
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

bool RunningProgram::stop() {
  if (ended()) return false;
  kill(pid_, SIGSTOP);
  int wstatus = 0;
  // WUNTRACED makes waitpid report a stop as well as an end.
  if (waitpid(pid_, &wstatus, WUNTRACED) != pid_) return false;
  if (WIFSTOPPED(wstatus)) return true;
  // The child ended before it could stop: keep its status so wait() does not wait for it again.
  wstatus_ = wstatus;
  reaped_ = true;
  return false;
}

void RunningProgram::resume() { send(SIGCONT); }

RunResult RunningProgram::wait() {
  while (!ended()) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start_)
                  .count();
    // Polled every 2 ms against the time since the start, so the timeout covers the whole run.
    if (ms > options_.timeout_ms) {
      send(SIGKILL);
      reaped_ = waitpid(pid_, &wstatus_, 0) == pid_;
      ADD_FAILURE() << name_ << " timed out";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  RunResult result;
  if (WIFEXITED(wstatus_)) result.status = WEXITSTATUS(wstatus_);
  // A kill by SIGKILL, e.g. after a timeout, gives 128 + 9 = 137.
  if (WIFSIGNALED(wstatus_)) result.status = 128 + WTERMSIG(wstatus_);
  result.out = read_file(out_path_);
  result.err = read_file(err_path_);
  // 130 is 128 + SIGINT; any other status, such as the wrapper's own error code, fails the test.
  if (!wrapper_words().empty() && result.status != 0 && result.status != 1 &&
      result.status != 2 && result.status != 130) {
    ADD_FAILURE() << name_ << " under " << std::getenv("XY_TEST_WRAPPER") << " ended with status "
                  << result.status << ":\n"
                  << result.err;
  }
  return result;
}

RunResult run_program(const std::string& name, const std::vector<std::string>& args,
                      const RunOptions& options) {
  // The temporary object lives until wait() has returned its result, then removes the files.
  return RunningProgram(name, args, options).wait();
}

std::string kernel_wait_of(pid_t pid) {
  // An unreadable file or a vanished process gives an empty string.
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  std::getline(wchan, where);
  return where;
}

}  // namespace xy::test
