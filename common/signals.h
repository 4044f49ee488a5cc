#pragma once
// The interrupt key (SIGINT) ends a run at its next table operation; a
// file-size limit makes a write fail instead of killing the run.

namespace xy {

// Installs the handlers: SIGINT only sets a flag, SIGXFSZ is ignored.
void install_signal_handlers();

// True once SIGINT has come in.
bool cancel_requested();

// Sets or clears the flag as if SIGINT had come in: for the alert, which
// catches SIGINT itself while it is up, and for tests.
void set_cancel_requested(bool requested);

}  // namespace xy
