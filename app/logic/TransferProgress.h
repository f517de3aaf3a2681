#pragma once
// What a transfer's progress display shows, decided once for both front-ends: the steps done,
// current and still to come (in two phases for an upload after a backup), the status text beneath
// them, and "Stopping..." once Cancel has been asked. The front-ends only draw the texts.

#include <string>
#include <vector>

#include "common/UserHost.h"

namespace tessera {

// The modal display of a running transfer, drawn by a front-end. Called on the UI thread only,
// the first calls before RunModal.
class ProgressDisplay {
  public:
    virtual ~ProgressDisplay() = default;
    // The step list, one line per entry.
    virtual void ShowSteps(const std::string& lines) = 0;
    // The status text, as one line.
    virtual void ShowStatus(const std::string& line) = 0;
    // `done` of `total` blocks; a total of 0: busy, no count known yet.
    virtual void ShowBlocks(int done, int total) = 0;
    // Cancel has been asked for: it is offered no more.
    virtual void ShowStopping() = 0;
    // Modal: returns once Close has been called, never before.
    virtual void RunModal() = 0;
    virtual void Close() = 0;
};

// The transactions one transfer runs.
enum class TransferPlan {
    Single,            // one download or one upload
    BackupThenUpload,  // a download saved as a backup, then the upload
};

// The step list of `plan` in `phase` at `step`: each step marked done, current or still to come;
// for two phases, each phase marked so, the current one's steps indented beneath it.
std::string TransferStepsText(TransferPlan plan, TransferPhase phase, TransferStep step);

// Every line a step list can hold, in either plan, so a display can size itself once for all.
std::vector<std::string> EveryStepLine();

// A status text as the display's one line shows it: some end with a line feed of their own.
std::string ProgressStatusLine(const std::string& status);

// The display's state through one transfer. UI thread only.
class TransferProgress {
  public:
    // Draws the start: the first step current, no status, no count of blocks.
    TransferProgress(ProgressDisplay& display, TransferPlan plan);

    void Step(TransferStep step);
    void Phase(TransferPhase phase);
    // A status text the transaction wrote.
    void Status(const std::string& text);
    // The status that follows the message about to be shown: never a stale one beneath it.
    void Outcome(const std::string& status);
    void Blocks(int done, int total);
    // Cancel, or a stop from outside: the status says so until the transfer has an outcome.
    void Stopping();

  private:
    void DrawSteps();

    ProgressDisplay& display_;
    TransferPlan plan_;
    TransferPhase phase_ = TransferPhase::Backup;
    TransferStep step_ = TransferStep::Connecting;
    bool stopping_ = false;
};

}  // namespace tessera
