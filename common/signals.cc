/*
 * The SIGINT handler only sets a flag that table operations poll; SIGXFSZ is ignored.
 */
#include "common/signals.h"

#include <csignal>

namespace xy {
namespace {

volatile std::sig_atomic_t g_cancel = 0;

extern "C" void on_interrupt(int) { g_cancel = 1; }

}  // namespace

void install_signal_handlers() {
  // sa_flags stays zero, so there is no SA_RESTART: a blocking call that the interrupt lands in
  // returns early.
  struct sigaction sa = {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

bool cancel_requested() { return g_cancel != 0; }

void set_cancel_requested(bool requested) { g_cancel = requested ? 1 : 0; }

}  // namespace xy
