#pragma once
// The one conversion of a time length to the timespec that the POSIX waiting calls take.

#include <chrono>
#include <ctime>

namespace tessera {

// A negative length is no wait at all.
inline timespec ToTimespec(std::chrono::nanoseconds length) {
    timespec ts{};
    if (length > std::chrono::nanoseconds::zero()) {
        ts.tv_sec = static_cast<time_t>(length.count() / 1'000'000'000);
        ts.tv_nsec = static_cast<long>(length.count() % 1'000'000'000);
    }
    return ts;
}

}  // namespace tessera
