#include "common/alert_signals.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace xy {
namespace {

volatile sig_atomic_t g_noted = 0;

// What a fault puts back on the terminal. Written before the handlers are
// installed and only read by them.
struct TerminalReset {
  int fd = -1;
  bool has_modes = false;
  struct termios modes = {};
  char leave[128] = {};
  std::size_t leave_length = 0;
};
TerminalReset g_reset;

// Stopping signals and those ignored by default leave the process as it is.
bool ends_process_by_default(int signo) {
  switch (signo) {
    case SIGKILL:  // cannot be caught
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      return true;
  }
}

// Signals that the program's own faults raise.
bool is_fault_signal(int signo) {
  switch (signo) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGTRAP:
    case SIGSYS:
      return true;
    default:
      return false;
  }
}

extern "C" void on_signal_in_box(int signo, siginfo_t* info, void*) {
  // A fault raised by the program itself (not sent by a process) comes back
  // at once if the handler returns: the terminal is put back here, with
  // async-signal-safe calls only, and the fault ends the process as it would
  // have without the box.
  if (is_fault_signal(signo) && info != nullptr && info->si_code > 0) {
    const ssize_t written = write(g_reset.fd, g_reset.leave, g_reset.leave_length);
    static_cast<void>(written);  // nothing more can be done about a failure here
    if (g_reset.has_modes) tcsetattr(g_reset.fd, TCSANOW, &g_reset.modes);
    signal(signo, SIG_DFL);
    raise(signo);
    return;
  }
  if (g_noted == 0) g_noted = signo;
}

void install(int signo, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action = {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigfillset(&action.sa_mask);
  sigaction(signo, &action, nullptr);
}

}  // namespace

BoxSignals::BoxSignals(int terminal, const std::string& leave) {
  g_noted = 0;
  g_reset.fd = terminal;
  g_reset.has_modes = tcgetattr(terminal, &g_reset.modes) == 0;
  g_reset.leave_length = std::min(leave.size(), sizeof g_reset.leave);
  std::memcpy(g_reset.leave, leave.data(), g_reset.leave_length);

  for (int signo = 1; signo < NSIG; ++signo) {
    // Some numbers cannot be caught, or belong to the C library.
    was_saved_[signo] = sigaction(signo, nullptr, &saved_[signo]) == 0;
    if (!was_saved_[signo] || !ends_process_by_default(signo)) continue;
    // What the run ignores stays ignored.
    if (saved_[signo].sa_handler != SIG_IGN) install(signo, on_signal_in_box);
  }
  // A handler of our own keeps ncurses from installing one that interrupts
  // slow system calls for the rest of the run; the size is polled instead.
  install(SIGWINCH, [](int, siginfo_t*, void*) {});
}

BoxSignals::~BoxSignals() {
  for (int signo = 1; signo < NSIG; ++signo) {
    if (was_saved_[signo]) sigaction(signo, &saved_[signo], nullptr);
  }
}

int BoxSignals::noted() { return g_noted; }

int BoxSignals::take_noted() {
  const int signo = g_noted;
  g_noted = 0;
  return signo;
}

}  // namespace xy
