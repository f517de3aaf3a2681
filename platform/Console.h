#pragma once
// The terminal the command-line program reports to.

namespace tessera {

// True when standard error is a terminal that redraws a progress line in place (carriage return
// and erase-line); on Windows this first turns on the console's handling of those controls.
bool StandardErrorIsTerminal();

}  // namespace tessera
