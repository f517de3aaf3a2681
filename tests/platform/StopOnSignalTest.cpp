// The stop signals of a transfer, raised in this process: each one asks once and says which it
// was, wakes an event loop, and leaves every signal as it found it when the transfer is over.

#include "platform/StopOnSignal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <csignal>
#include <string>

namespace tessera {
namespace {

volatile std::sig_atomic_t g_ownHandlerRan = 0;
extern "C" void OwnHandler(int /*signal*/) {
    g_ownHandlerRan = 1;
}

// The disposition of `signal` now.
void (*HandlerOf(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, AsksToStopWakesTheLoopAndRestoresWhatWasThere) {
    const int signal = GetParam();
    struct sigaction own {};
    own.sa_handler = OwnHandler;
    struct sigaction before {};
    ::sigaction(signal, &own, &before);
    StopToken stop;
    {
        const StopOnSignal outside(stop);
        ASSERT_GE(outside.WakeDescriptor(), 0);
        ::raise(signal);
        EXPECT_TRUE(stop.Requested());
        EXPECT_EQ(outside.Signal(), signal);
        pollfd woken{outside.WakeDescriptor(), POLLIN, 0};
        EXPECT_EQ(::poll(&woken, 1, 0), 1);
        // The first signal disarms: a second one takes its default course, ending the program.
        EXPECT_EQ(HandlerOf(signal), SIG_DFL);
    }
    EXPECT_EQ(HandlerOf(signal), &OwnHandler);
    g_ownHandlerRan = 0;
    ::raise(signal);
    EXPECT_EQ(g_ownHandlerRan, 1);
    ::sigaction(signal, &before, nullptr);
}

TEST_P(StopSignal, InheritedAsIgnoredStaysIgnored) {
    const int signal = GetParam();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ::sigaction(signal, &ignore, &before);
    StopToken stop;
    {
        const StopOnSignal outside(stop);
        EXPECT_EQ(HandlerOf(signal), SIG_IGN);
        ::raise(signal);
        EXPECT_FALSE(stop.Requested());
        EXPECT_EQ(outside.Signal(), 0);
    }
    EXPECT_EQ(HandlerOf(signal), SIG_IGN);
    ::sigaction(signal, &before, nullptr);
}

INSTANTIATE_TEST_SUITE_P(TerminalSessionAndServiceManager, StopSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const auto& test) {
                             return std::string(test.param == SIGINT    ? "Interrupt"
                                                : test.param == SIGTERM ? "Terminate"
                                                                        : "Hangup");
                         });

}  // namespace
}  // namespace tessera
