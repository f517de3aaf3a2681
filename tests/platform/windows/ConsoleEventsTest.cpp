// The console events that end a transfer on Windows, delivered to the handler as the system
// delivers them: on a thread of their own while the transaction runs on another.

#include "platform/windows/ConsoleEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/StopOnSignal.h"

namespace tessera {
namespace {

struct ClosingEvent {
    DWORD event;
    const char* name;
};

class ProcessEnding : public ::testing::TestWithParam<ClosingEvent> {};

// Windows ends the process when the handler returns, so it must return only once the transaction,
// having seen the stop, has sent its X and let the handler go.
TEST_P(ProcessEnding, TheHandlerReturnsOnlyAfterTheLinkHasEnded) {
    StopToken stop;
    std::atomic<bool> linkEnded{false};  // the transaction's X went out
    std::atomic<bool> linkEndedWhenReturned{false};
    BOOL answer = FALSE;
    std::thread closing;
    {
        const StopOnSignal outside(stop);
        closing = std::thread([&] {
            answer = AnswerConsoleEvent(GetParam().event);
            linkEndedWhenReturned = linkEnded.load();
        });
        while (!stop.Requested()) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{50});  // the rest of a block
        linkEnded = true;
    }
    closing.join();
    EXPECT_EQ(answer, TRUE);
    EXPECT_TRUE(linkEndedWhenReturned);
}

INSTANTIATE_TEST_SUITE_P(ConsoleEvents, ProcessEnding,
                         ::testing::Values(ClosingEvent{CTRL_CLOSE_EVENT, "Close"},
                                           ClosingEvent{CTRL_LOGOFF_EVENT, "Logoff"},
                                           ClosingEvent{CTRL_SHUTDOWN_EVENT, "Shutdown"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ConsoleEvents, CtrlCAsksOnceAndTheSecondEndsTheProgram) {
    StopToken stop;
    const StopOnSignal outside(stop);
    EXPECT_EQ(AnswerConsoleEvent(CTRL_C_EVENT), TRUE);
    EXPECT_TRUE(stop.Requested());
    EXPECT_EQ(AnswerConsoleEvent(CTRL_BREAK_EVENT), FALSE);
}

TEST(ConsoleEvents, WithNoTransferEveryEventTakesTheDefaultCourseAtOnce) {
    for (const DWORD event :
         {DWORD{CTRL_C_EVENT}, DWORD{CTRL_CLOSE_EVENT}, DWORD{CTRL_SHUTDOWN_EVENT}}) {
        EXPECT_EQ(AnswerConsoleEvent(event), FALSE) << event;
    }
}

}  // namespace
}  // namespace tessera
