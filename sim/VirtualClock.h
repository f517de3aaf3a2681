#pragma once
// A clock for tests: sleeping advances time at once, and every pause is recorded in order.

#include <chrono>
#include <functional>
#include <vector>

#include "device/Clock.h"

namespace tessera {

struct Pause {
    Clock::Duration start;   // virtual time the pause began
    Clock::Duration length;  // as asked
};

class VirtualClock final : public Clock {
  public:
    // Called for every Sleep before time moves on; an in-process line listens to keep its record.
    using SleepObserver = std::function<void(Duration start, Duration length)>;

    void Sleep(Duration length) override;
    // Time that passes while something waits on the line; not recorded as a pause.
    void WaitUntil(Duration time) override { AdvanceTo(time); }
    Duration Now() const override { return now_; }

    // The same move, for a simulated line and for tests that let time pass.
    void AdvanceTo(Duration time);

    const std::vector<Pause>& Pauses() const { return pauses_; }
    // The pause lengths alone, in whole milliseconds, for comparing with the protocol's table.
    std::vector<std::chrono::milliseconds> PauseLengths() const;
    void ClearPauses() { pauses_.clear(); }

    void SetSleepObserver(SleepObserver observer) { observer_ = std::move(observer); }

  private:
    Duration now_{0};
    std::vector<Pause> pauses_;
    SleepObserver observer_;
};

}  // namespace tessera
