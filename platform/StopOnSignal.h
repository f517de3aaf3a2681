#pragma once
// A stop from outside during a transfer: Ctrl-C, SIGTERM and SIGHUP where there are signals; the
// console's Ctrl-C, Ctrl-Break, close, logoff and shutdown events on Windows. The first asks the
// transaction to stop at its next command or block boundary (so the processor is let go with X);
// a second signal ends the program at once. A signal inherited as ignored stays ignored.

#include "device/StopToken.h"

namespace tessera {

class StopOnSignal {
  public:
    explicit StopOnSignal(StopToken& stop);  // for the life of the object
    ~StopOnSignal();  // the transaction is over: a close event waiting on it may let the program go
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    // The signal that asked to stop; 0 when none did (and always where there are no signals).
    int Signal() const;
    // Readable once a signal has asked to stop, for an event loop to notice; -1 where none.
    int WakeDescriptor() const;
};

// Ends the program as `signal` would have without a handler (where there are signals).
[[noreturn]] void EndBySignal(int signal);

}  // namespace tessera
