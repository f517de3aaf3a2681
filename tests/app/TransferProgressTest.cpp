// The progress display's rules without a toolkit: the step lists of one and of two phases, the
// status beneath them once Cancel is pressed and when the outcome is known, and the blocks.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/logic/TransferProgress.h"
#include "common/Messages.h"

namespace tessera::test {
namespace {

// What a front-end would draw, as it stands after each call.
class DrawnDisplay final : public ProgressDisplay {
  public:
    void ShowSteps(const std::string& lines) override { steps = lines; }
    void ShowStatus(const std::string& line) override { status = line; }
    void ShowBlocks(int done, int total) override { blocks = {done, total}; }
    void ShowStopping() override { ++stoppings; }
    void RunModal() override {}
    void Close() override {}

    std::string steps;
    std::string status = "(never drawn)";
    std::pair<int, int> blocks{-1, -1};
    int stoppings = 0;
};

struct ListCase {
    const char* name;
    TransferPlan plan;
    TransferPhase phase;
    TransferStep step;
    std::string lines;
};

TEST(TransferProgress, StepListsMarkEachStepAndPhaseDoneCurrentOrToCome) {
    const ListCase cases[] = {
        {"one transaction, connecting", TransferPlan::Single, TransferPhase::Backup,
         TransferStep::Connecting,
         "\u25B6 Connect to the processor\n\u25CB Set the line speed\n\u25CB Identify the "
         "processor\n\u25CB Move the configuration block by block"},
        {"one transaction, moving blocks", TransferPlan::Single, TransferPhase::Upload,
         TransferStep::Blocks,
         "\u2713 Connect to the processor\n\u2713 Set the line speed\n\u2713 Identify the "
         "processor\n\u25B6 Move the configuration block by block"},
        {"one transaction, gone through", TransferPlan::Single, TransferPhase::Backup,
         TransferStep::Done,
         "\u2713 Connect to the processor\n\u2713 Set the line speed\n\u2713 Identify the "
         "processor\n\u2713 Move the configuration block by block"},
        {"backing up, identifying", TransferPlan::BackupThenUpload, TransferPhase::Backup,
         TransferStep::Identifying,
         "\u25B6 Back up the processor's configuration\n"
         "    \u2713 Connect to the processor\n    \u2713 Set the line speed\n"
         "    \u25B6 Identify the processor\n    \u25CB Move the configuration block by block\n"
         "\u25CB Upload this configuration"},
        {"backup gone through", TransferPlan::BackupThenUpload, TransferPhase::Backup,
         TransferStep::Done,
         "\u2713 Back up the processor's configuration\n"
         "    \u2713 Connect to the processor\n    \u2713 Set the line speed\n"
         "    \u2713 Identify the processor\n    \u2713 Move the configuration block by block\n"
         "\u25CB Upload this configuration"},
        {"uploading, setting the speed", TransferPlan::BackupThenUpload, TransferPhase::Upload,
         TransferStep::SettingSpeed,
         "\u2713 Back up the processor's configuration\n\u25B6 Upload this configuration\n"
         "    \u2713 Connect to the processor\n    \u25B6 Set the line speed\n"
         "    \u25CB Identify the processor\n    \u25CB Move the configuration block by block"},
        {"upload gone through", TransferPlan::BackupThenUpload, TransferPhase::Upload,
         TransferStep::Done,
         "\u2713 Back up the processor's configuration\n\u2713 Upload this configuration\n"
         "    \u2713 Connect to the processor\n    \u2713 Set the line speed\n"
         "    \u2713 Identify the processor\n    \u2713 Move the configuration block by block"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TransferStepsText(c.plan, c.phase, c.step), c.lines);
    }
}

TEST(TransferProgress, StartsAtTheFirstStepWithNoStatusAndNoCountOfBlocks) {
    for (const TransferPlan plan : {TransferPlan::Single, TransferPlan::BackupThenUpload}) {
        DrawnDisplay display;
        const TransferProgress progress(display, plan);
        EXPECT_EQ(display.steps,
                  TransferStepsText(plan, TransferPhase::Backup, TransferStep::Connecting));
        EXPECT_EQ(display.status, "");
        EXPECT_EQ(display.blocks, std::make_pair(0, 0));
    }
}

// Cancel says "Stopping..." until the link has ended: the texts the transaction writes on its
// way out do not replace it, but an outcome shown beneath a message does, so no message ever
// stands over a status that is no longer true.
TEST(TransferProgress, StoppingStaysUntilAnOutcomeReplacesIt) {
    DrawnDisplay display;
    TransferProgress progress(display, TransferPlan::Single);
    progress.Status("Status: Start downloading configuration, this may take a while...");
    progress.Stopping();
    progress.Stopping();  // a second press, or a stop from outside after Cancel
    EXPECT_EQ(display.stoppings, 1);
    EXPECT_EQ(display.status, msg::kProgressStopping);
    progress.Status(msg::kStatusTransferStopped);
    EXPECT_EQ(display.status, msg::kProgressStopping);
    progress.Outcome(msg::kStatusDownloadFailed);
    EXPECT_EQ(display.status, msg::kStatusDownloadFailed);
}

TEST(TransferProgress, StatusTextsShowOnOneLine) {
    DrawnDisplay display;
    TransferProgress progress(display, TransferPlan::Single);
    progress.Status("Status: Damson SW Rev:122204 Serial:16\n");
    EXPECT_EQ(display.status, "Status: Damson SW Rev:122204 Serial:16");
    progress.Outcome("Status: a\nb\n");
    EXPECT_EQ(display.status, "Status: a b");
}

// The upload phase starts at its own first step, and the blocks counted were the backup's.
TEST(TransferProgress, ANewPhaseStartsItsStepsAndBlocksAfresh) {
    DrawnDisplay display;
    TransferProgress progress(display, TransferPlan::BackupThenUpload);
    progress.Step(TransferStep::Blocks);
    progress.Blocks(46, 46);
    progress.Step(TransferStep::Done);
    EXPECT_EQ(display.blocks, std::make_pair(46, 46));
    progress.Phase(TransferPhase::Upload);
    EXPECT_EQ(display.steps, TransferStepsText(TransferPlan::BackupThenUpload,
                                               TransferPhase::Upload, TransferStep::Connecting));
    EXPECT_EQ(display.blocks, std::make_pair(0, 0));
    progress.Blocks(50, 46);  // never more than all of them
    EXPECT_EQ(display.blocks, std::make_pair(46, 46));
}

}  // namespace
}  // namespace tessera::test
