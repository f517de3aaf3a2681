#pragma once
// Ctrl-C (and SIGTERM where there are signals) during a transfer: the first asks the transaction to
// stop at its next command or block boundary (so the processor is let go with X); a second ends the
// program at once.

#include "device/StopToken.h"

namespace tessera {

class StopOnSignal {
  public:
    explicit StopOnSignal(StopToken& stop);  // for the life of the object
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;
};

}  // namespace tessera
