#include "platform/RealClock.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

#include "platform/posix/PosixTime.h"

namespace tessera {

void RealClock::Sleep(Duration length) {
    if (length <= Duration::zero()) {
        return;
    }
    WaitUntil(Now() + length);
}

void RealClock::WaitUntil(Duration time) {
    if (time <= Now()) {
        return;
    }
    // The default timer slack (50 us, per thread) would lengthen every protocol pause.
    thread_local const bool exactTimers = ::prctl(PR_SET_TIMERSLACK, 1UL) == 0;
    (void)exactTimers;
    // An absolute wake-up time, so a signal that interrupts the sleep does not lengthen it.
    const timespec wake = ToTimespec(time);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
}

Clock::Duration RealClock::Now() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec};
}

}  // namespace tessera
