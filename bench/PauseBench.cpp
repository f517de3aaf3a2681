// How long the real clock's protocol pauses last: the 18 ms after a command byte and the 125 ms
// after a block, each asked for many times. Run build/bench/pause_bench (or pause_bench.exe
// under Wine) on a quiet machine; it prints the mean, least and most of each, in milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/RealClock.h"

namespace {

using Ms = std::chrono::duration<double, std::milli>;

void Measure(tessera::RealClock& clock, std::chrono::milliseconds pause, int count) {
    std::vector<double> lasted;
    lasted.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto start = clock.Now();
        clock.Sleep(pause);
        lasted.push_back(Ms(clock.Now() - start).count());
    }
    double sum = 0;
    for (const double value : lasted) {
        sum += value;
    }
    std::sort(lasted.begin(), lasted.end());
    std::printf("Sleep(%lld ms) x%d: mean %.3f  min %.3f  median %.3f  max %.3f ms\n",
                static_cast<long long>(pause.count()), count, sum / count, lasted.front(),
                lasted[lasted.size() / 2], lasted.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100;
    tessera::RealClock clock;
    Measure(clock, std::chrono::milliseconds{18}, count);
    Measure(clock, std::chrono::milliseconds{125}, std::max(1, count / 4));
    return 0;
}
