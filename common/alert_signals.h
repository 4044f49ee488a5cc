#pragma once
// Signals while the alert box is up. The box has the terminal raw and on the
// alternate screen, and a signal that ended the process there would leave it
// so; such a signal is only noted, and the run ends once the box is down.
#include <signal.h>

#include <string>

namespace xy {

class BoxSignals {
 public:
  // Saves the disposition of every signal, and catches each one that would
  // end the process and that the run does not ignore. `terminal` is the
  // terminal's descriptor and `leave` the bytes that take it off the
  // alternate screen and show the cursor: with its modes as they are now,
  // what a fault of the program's own puts back before it ends the process.
  BoxSignals(int terminal, const std::string& leave);
  // Puts every saved disposition back (ncurses sets some of its own).
  ~BoxSignals();
  BoxSignals(const BoxSignals&) = delete;
  BoxSignals& operator=(const BoxSignals&) = delete;

  // The first signal noted since the box went up; 0 for none.
  static int noted();
  // The same, and forgets it.
  static int take_noted();

 private:
  struct sigaction saved_[NSIG];
  bool was_saved_[NSIG] = {};
};

}  // namespace xy
