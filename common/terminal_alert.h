#pragma once
// The alert box of the standard error handler, drawn with ncurses on the
// process's terminal (/dev/tty), whatever standard input and output are.
#include <memory>

#include "common/runtime.h"

namespace xy {

// Returns nullptr when the process has no terminal that can draw the box:
// no /dev/tty, no TERM, no terminal description for it, or one without
// cursor addressing. The caller then takes the path for a run without a
// terminal.
std::unique_ptr<Alert> open_terminal_alert();

}  // namespace xy
