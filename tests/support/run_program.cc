#include "tests/support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/files.h"

#ifndef XY_PROGRAM_DIR
#define XY_PROGRAM_DIR "."
#endif

namespace xy::test {
namespace {

constexpr uid_t kNobody = 65534;

// A copy of the program in a directory every user can reach, since the build
// tree may lie below a directory that an unprivileged user cannot enter.
std::string world_reachable_copy(const std::string& name) {
  static const std::string dir = [] {
    std::string pattern = "/tmp/xyconv-bin-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    chmod(pattern.c_str(), 0755);
    return pattern;
  }();
  std::string copy = dir + "/" + name;
  if (!file_exists(copy)) {
    std::filesystem::copy_file(program_path(name), copy);
    chmod(copy.c_str(), 0755);
  }
  return copy;
}

int temp_file(const std::string& contents, std::string* path) {
  std::string pattern = (std::filesystem::temp_directory_path() / "xyconv-io-XXXXXX").string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  if (!contents.empty() && write(fd, contents.data(), contents.size()) < 0)
    throw std::runtime_error("write failed");
  lseek(fd, 0, SEEK_SET);
  *path = pattern;
  return fd;
}

}  // namespace

std::string program_path(const std::string& name) { return std::string(XY_PROGRAM_DIR) + "/" + name; }

bool can_run_as_nobody() { return geteuid() == 0; }

RunResult run_program(const std::string& name, const std::vector<std::string>& args,
                      const RunOptions& options) {
  const std::string path = options.as_nobody ? world_reachable_copy(name) : program_path(name);
  std::string in_path, out_path, err_path;
  int in_fd = temp_file(options.stdin_bytes, &in_path);
  int out_fd = temp_file("", &out_path);
  int err_fd = temp_file("", &err_path);

  std::vector<std::string> words = {name};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: the console is standard output
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    signal(SIGINT, SIG_DFL);
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
    if (options.file_size_limit >= 0) {
      struct rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                             static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.as_nobody) {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
    }
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(in_fd);
  close(out_fd);
  close(err_fd);

  RunResult result;
  auto start = std::chrono::steady_clock::now();
  bool interrupted = false;
  int wstatus = 0;
  for (;;) {
    pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    if (!interrupted && options.interrupt_after_ms >= 0 && ms >= options.interrupt_after_ms) {
      kill(pid, SIGINT);
      interrupted = true;
    }
    if (ms > options.timeout_ms) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      ADD_FAILURE() << name << " timed out";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  unlink(in_path.c_str());
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return result;
}

}  // namespace xy::test
