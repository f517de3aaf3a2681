#pragma once
// Time as the device link sees it: every pause of the protocol goes through a Clock, so tests can
// run the whole exchange in virtual time.

#include <chrono>

namespace tessera {

class Clock {
  public:
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;

    // Pauses the caller for `length` (a protocol pause, not a wait for the line).
    virtual void Sleep(Duration length) = 0;

    // Waits until `time` while the line carries bytes (not a protocol pause); returns at once
    // when `time` has passed.
    virtual void WaitUntil(Duration time) = 0;

    // Time since an arbitrary fixed start; never goes backwards.
    virtual Duration Now() const = 0;
};

}  // namespace tessera
