#pragma once
// The system's monotonic clock; its Sleep really sleeps.

#include "device/Clock.h"

namespace tessera {

class RealClock final : public Clock {
  public:
    void Sleep(Duration length) override;
    void WaitUntil(Duration time) override;
    Duration Now() const override;
};

}  // namespace tessera
