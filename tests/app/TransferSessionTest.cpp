// The transfer session without a toolkit: a fake UI thread serves the worker's calls, Cancel is
// pressed at each step, and an exception on the worker ends the transfer as "Internal error".

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeUiThread.h"
#include "app/logic/TransferSession.h"
#include "common/Messages.h"

namespace tessera::test {
namespace {

// The front-end of one test: the display and the window note what reached them, and on which
// thread; the display presses Cancel when the step named in `cancelAt` shows.
class FrontEnd final : public TransferFrontEnd, public UserHost {
  public:
    // RunOnUiThread hands each call to the fake UI thread rather than running it here, and the
    // tests check that offUiThread stays false to show that the session routed every worker call
    // this way.
    void RunOnUiThread(const std::function<void()>& call) override { ui.Run(call); }
    // The title is noted with each display made, so a test can tell which transfer opened one; the
    // nested-run test counts "display Upload" to prove none opened.
    std::unique_ptr<ProgressDisplay> MakeProgressDisplay(const std::string& title,
                                                         TransferSession& session) override {
        Note("display " + title);
        return std::make_unique<Display>(*this, session);
    }
    void SetStatus(const std::string& text) override { Note("window status " + text); }
    // A Stop icon is noted as "window stop", any other icon as "window box". std::exchange clears
    // whileBoxOpen before it runs, so a hook that opens another box, such as a nested Run, cannot
    // fire itself again.
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        Note((icon == MessageIcon::Stop ? "window stop " : "window box ") + text);
        if (whileBoxOpen) {
            const auto once = std::exchange(whileBoxOpen, nullptr);
            once();
        }
    }

    // offUiThread latches: once a single note arrives off the UI thread it stays true, whatever
    // later notes do.
    void Note(const std::string& what) {
        seen.push_back(what);
        offUiThread = offUiThread || !ui.OnUiThread();
    }

    FakeUiThread ui;
    std::vector<std::string> seen;
    bool offUiThread = false;  // something reached the user from the worker's own thread
    // Left empty, the display never presses Cancel.
    std::optional<TransferStep> cancelAt;
    std::function<void()> whileBoxOpen;  // runs once, as the first box opens
    std::vector<bool> busyWhileShown;    // Busy() at every step shown

  private:
    class Display final : public ProgressDisplay {
      public:
        Display(FrontEnd& front, TransferSession& session) : front_(front), session_(session) {}
        // Noted as the current step's place in the list, or "all done".
        void ShowSteps(const std::string& lines) override {
            // The step number is the count of newlines before the current-step mark. With the mark
            // on the third line, two newlines precede it, giving "step 2". Without a mark every
            // step is past, and that is noted as "all done".
            const std::size_t current = lines.find(msg::kStepCurrentMark);
            if (current == std::string::npos) {
                front_.Note("all done");
                return;
            }
            const auto step = std::count(
                lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(current), '\n');
            front_.Note("step " + std::to_string(step));
            // This lets a test check that the session reports Busy at each step the display draws.
            front_.busyWhileShown.push_back(session_.Busy());
            // This relies on a TransferStep's integer value matching its line in the list, so
            // Connecting is 0 and Blocks is 3.
            if (front_.cancelAt && static_cast<int>(*front_.cancelAt) == step) {
                session_.Cancel();
                session_.Cancel();  // a second press changes nothing
            }
        }
        void ShowStatus(const std::string& line) override { front_.Note("status " + line); }
        void ShowBlocks(int done, int total) override {
            front_.Note("blocks " + std::to_string(done) + "/" + std::to_string(total));
        }
        void ShowStopping() override { front_.Note("stopping"); }
        // RunModal serves the queued UI-thread calls until Close sets closed_, so the tests expect
        // "close" to be noted directly before "modal ended".
        void RunModal() override {
            front_.Note("modal");
            front_.ui.ServeUntil(closed_);
            front_.Note("modal ended");
        }
        // Setting closed_ is what lets the ServeUntil loop in RunModal return.
        void Close() override {
            front_.Note("close");
            closed_ = true;
        }

      private:
        FrontEnd& front_;
        TransferSession& session_;
        bool closed_ = false;
    };
};

// A display made and drawn at its start (first step, no status, busy), then shown modally.
const std::vector<std::string> kOpened = {"display Download", "step 0", "status ", "blocks 0/0",
                                          "modal"};

// head is taken by value, so appending never alters kOpened or any other list passed in.
std::vector<std::string> Then(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The cancel test walks this array in order and uses each step's integer value as the number of
// the last step it expects to be shown.
constexpr TransferStep kSteps[] = {TransferStep::Connecting, TransferStep::SettingSpeed,
                                   TransferStep::Identifying, TransferStep::Blocks};

// A transaction as the device's: each step, honouring a stop at its boundary, then the blocks.
TransactionResult Steps(UserHost& host, const StopToken& stop) {
    // The step is shown before the stop is checked, so the step where Cancel is pressed still
    // appears and the stop takes effect right after it. Cancelling at Identifying (2) shows steps
    // 0, 1 and 2, then returns Stopped.
    for (const TransferStep step : kSteps) {
        host.ShowStep(step);
        if (stop.Requested()) {
            host.SetStatus("stopped");
            return TransactionResult::Stopped;
        }
    }
    // These two calls produce the "blocks 0/2" and "blocks 2/2" notes that the first test expects
    // after step 3.
    host.ShowProgress(0, 2);
    host.ShowProgress(2, 2);
    host.SetStatus("done");
    return TransactionResult::Ok;
}

TEST(TransferSession, EveryCallOfTheWorkerRunsOnTheUiThreadInOrderWhileBusy) {
    FrontEnd front;
    TransferSession session(front);
    StopToken stop;
    std::thread::id worker;
    EXPECT_FALSE(session.Busy());
    // The worker's ShowMessage lands between "modal" and "step 0" as "window box", which shows
    // that messages go to the window and not to the display.
    const TransactionResult result = session.Run("Download", front, stop, [&](UserHost& host) {
        worker = std::this_thread::get_id();
        host.ShowMessage("identified", MessageIcon::None);
        return Steps(host, stop);
    });
    EXPECT_EQ(result, TransactionResult::Ok);
    EXPECT_NE(worker, std::this_thread::get_id()) << "the transaction runs on a worker";
    EXPECT_FALSE(front.offUiThread);
    // SetStatus reaches both the window ("window status done") and the display ("status done"), in
    // that order.
    EXPECT_EQ(front.seen, Then(kOpened, {"window box identified", "step 0", "step 1", "step 2",
                                         "step 3", "blocks 0/2", "blocks 2/2", "window status done",
                                         "status done", "close", "modal ended"}));
    // There are five draws: the initial draw at step 0 plus the four steps the transaction shows.
    EXPECT_EQ(front.busyWhileShown, std::vector<bool>(5, true));
    EXPECT_FALSE(session.Busy());
    EXPECT_FALSE(session.StoppedFromOutside());
}

// Each pass cancels at one step. For step n the display shows steps 0 through n, then switches to
// stopping before the worker's own "stopped" status reaches the window.
TEST(TransferSession, CancelAtEachStepStopsTheTransactionAtThatStep) {
    for (const TransferStep at : kSteps) {
        const int n = static_cast<int>(at);
        SCOPED_TRACE(n);
        FrontEnd front;
        front.cancelAt = at;
        TransferSession session(front);
        StopToken stop;
        const TransactionResult result =
            session.Run("Upload", front, stop, [&](UserHost& host) { return Steps(host, stop); });
        EXPECT_EQ(result, TransactionResult::Stopped);
        EXPECT_TRUE(stop.Requested());
        // This is kOpened with its first entry swapped for the upload's display title.
        std::vector<std::string> expected = Then(kOpened, {});
        expected.front() = "display Upload";
        for (int k = 0; k <= n; ++k) {
            expected.push_back("step " + std::to_string(k));
        }
        // Until the link has ended the display says it is stopping, whatever else is written.
        expected.insert(expected.end(),
                        {"stopping", std::string("status ") + msg::kProgressStopping,
                         "window status stopped", "close", "modal ended"});
        EXPECT_EQ(front.seen, expected);
        EXPECT_FALSE(front.offUiThread);
        EXPECT_FALSE(session.Busy());
    }
}

TEST(TransferSession, AnExceptionOnTheWorkerIsAnInternalErrorAndTheSessionStaysUsable) {
    FrontEnd front;
    TransferSession session(front);
    StopToken stop;
    // The worker throws after one step. The display closes first, and only then does the window
    // show the internal-error message with a Stop icon.
    const TransactionResult result = session.Run("Download", front, stop, [&](UserHost& host) {
        host.ShowStep(TransferStep::Connecting);
        throw std::runtime_error("lost");
        return TransactionResult::Ok;
    });
    EXPECT_EQ(result, TransactionResult::Failed);
    EXPECT_EQ(front.seen, Then(kOpened, {"step 0", "close", "modal ended",
                                         std::string("window stop ") + msg::kInternalError}));
    EXPECT_FALSE(session.Busy());
    session.Cancel();  // nothing runs: nothing to stop, nothing to show

    // A fresh token shows that the session was reset by the failure: the next run succeeds and
    // nothing requests its stop.
    StopToken again;
    EXPECT_EQ(session.Run("Upload", front, again, [](UserHost&) { return TransactionResult::Ok; }),
              TransactionResult::Ok);
    EXPECT_FALSE(again.Requested());
}

TEST(TransferSession, AStopFromOutsideCancelsAndShowsNoMoreMessages) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        FrontEnd front;
        TransferSession session(front);
        StopToken stop;
        // The signal comes while the first box is open; the front-end answers that box itself.
        front.whileBoxOpen = [&] { session.StopFromOutside(); };
        // Only "window stop first" appears. The second ShowMessage, made after the stop, reaches
        // neither the window nor the display; the throwing pass shows no internal-error box, which
        // the earlier test does expect.
        const TransactionResult result = session.Run("Download", front, stop, [&](UserHost& host) {
            host.ShowMessage("first", MessageIcon::Stop);
            host.ShowMessage("second", MessageIcon::Stop);
            if (throws) {
                throw std::logic_error("late");
            }
            return stop.Requested() ? TransactionResult::Stopped : TransactionResult::Ok;
        });
        // An exception still makes the result Failed, but StoppedFromOutside holds in both passes.
        EXPECT_EQ(result, throws ? TransactionResult::Failed : TransactionResult::Stopped);
        EXPECT_TRUE(session.StoppedFromOutside());
        EXPECT_EQ(front.seen, Then(kOpened, {"window stop first", "stopping",
                                             std::string("status ") + msg::kProgressStopping,
                                             "close", "modal ended"}));
    }
}

// The nested Run starts from inside the outer transfer's message box while that transfer is busy.
// It must return Failed without running its transaction or opening a display, and the outer
// transfer still ends Ok.
TEST(TransferSession, NoSecondTransferStartsWhileOneRuns) {
    FrontEnd front;
    TransferSession session(front);
    StopToken stop;
    TransactionResult inner = TransactionResult::Ok;
    bool innerRan = false;
    front.whileBoxOpen = [&] {
        StopToken other;
        inner = session.Run("Upload", front, other, [&](UserHost&) {
            innerRan = true;
            return TransactionResult::Ok;
        });
    };
    const TransactionResult result = session.Run("Download", front, stop, [](UserHost& host) {
        host.ShowMessage("holding", MessageIcon::None);
        return TransactionResult::Ok;
    });
    EXPECT_EQ(result, TransactionResult::Ok);
    EXPECT_EQ(inner, TransactionResult::Failed);
    EXPECT_FALSE(innerRan);
    EXPECT_EQ(std::count(front.seen.begin(), front.seen.end(), "display Upload"), 0);
}

}  // namespace
}  // namespace tessera::test
