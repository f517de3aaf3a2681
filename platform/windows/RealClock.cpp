#include "platform/RealClock.h"

#include <windows.h>
// timeapi.h needs windows.h first
#include <timeapi.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace tessera {
namespace {

// A timer that wakes to the tenth of a millisecond where the system has one (Windows 10 1803
// on); elsewhere null, and the pause raises the system tick to 1 ms while it lasts.
class PauseTimer {
  public:
    PauseTimer()
        : handle_(::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                           TIMER_ALL_ACCESS)) {}
    ~PauseTimer() {
        if (handle_ != nullptr) {
            ::CloseHandle(handle_);
        }
    }
    PauseTimer(const PauseTimer&) = delete;
    PauseTimer& operator=(const PauseTimer&) = delete;

    // Waits about `length`, never much past it; false when the timer could not be used.
    bool Wait(Clock::Duration length) const {
        if (handle_ == nullptr) {
            return false;
        }
        LARGE_INTEGER due{};
        due.QuadPart = -static_cast<LONGLONG>(length.count() / 100);  // relative, in 100 ns
        if (due.QuadPart == 0) {
            due.QuadPart = -1;
        }
        if (::SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE) == 0) {
            return false;
        }
        return ::WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0;
    }

  private:
    HANDLE handle_;
};

// Sleep rounds up to the system tick (15.6 ms by default): 1 ms while this pause lasts.
void CoarseWait(Clock::Duration length) {
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(length).count();
    ::timeBeginPeriod(1);
    ::Sleep(static_cast<DWORD>(milliseconds));
    ::timeEndPeriod(1);
}

LONGLONG CounterFrequency() {
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

}  // namespace

void RealClock::Sleep(Duration length) {
    if (length <= Duration::zero()) {
        return;
    }
    WaitUntil(Now() + length);
}

void RealClock::WaitUntil(Duration time) {
    thread_local const PauseTimer timer;
    // Timers may wake a little early by the counter: wait again for what is left.
    for (Duration left = time - Now(); left > Duration::zero(); left = time - Now()) {
        if (!timer.Wait(left)) {
            CoarseWait(left);
        }
    }
}

Clock::Duration RealClock::Now() const {
    static const LONGLONG frequency = CounterFrequency();
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    const LONGLONG seconds = counter.QuadPart / frequency;
    const LONGLONG rest = counter.QuadPart % frequency;
    return std::chrono::seconds{seconds} +
           std::chrono::nanoseconds{rest * 1'000'000'000 / frequency};
}

}  // namespace tessera
