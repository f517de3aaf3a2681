/*
 * A clock for tests that moves only when asked. Sleep tells the observer, records the pause and
 * jumps ahead; AdvanceTo never moves back.
 */
#include "sim/VirtualClock.h"

namespace tessera {

void VirtualClock::Sleep(Duration length) {
    if (observer_) {
        observer_(now_, length);
    }
    pauses_.push_back({now_, length});
    // A zero or negative length is recorded as asked, but time stays where it is.
    if (length > Duration::zero()) {
        now_ += length;
    }
}

void VirtualClock::AdvanceTo(Duration time) {
    if (time > now_) {
        now_ = time;
    }
}

std::vector<std::chrono::milliseconds> VirtualClock::PauseLengths() const {
    std::vector<std::chrono::milliseconds> lengths;
    lengths.reserve(pauses_.size());
    for (const Pause& pause : pauses_) {
        lengths.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(pause.length));
    }
    return lengths;
}

}  // namespace tessera
