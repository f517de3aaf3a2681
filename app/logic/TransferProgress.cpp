/*
 * Builds the text of a transfer's step list and keeps a ProgressDisplay in step with one transfer.
 * TransferStepsText walks kSteps in order and marks each step done, current or still to come; for
 * two phases it heads them with a backup line and an upload line and indents only the running
 * phase's steps. TransferProgress holds the plan, phase, step and a stopping flag, and each Step
 * or Phase redraws the whole list from them. Status is held back once Stopping has run, while
 * Outcome always writes.
 */
#include "app/logic/TransferProgress.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/Messages.h"

namespace tessera {
namespace {

// The steps in the order a transaction runs them; the marks AddSteps gives rely on this order.
inline constexpr std::array<std::pair<TransferStep, const char*>, 4> kSteps = {{
    {TransferStep::Connecting, msg::kStepConnecting},
    {TransferStep::SettingSpeed, msg::kStepSettingSpeed},
    {TransferStep::Identifying, msg::kStepIdentifying},
    {TransferStep::Blocks, msg::kStepBlocks},
}};

// The steps of a phase stand beneath its line.
inline constexpr const char* kStepIndent = "    ";

// Puts a line feed between lines, never before the first one or after the last.
void AddLine(std::string& text, const std::string& line) {
    if (!text.empty()) {
        text += '\n';
    }
    text += line;
}

// The four steps, those before `current` done; all of them once it is Done.
void AddSteps(std::string& text, TransferStep current, const char* indent) {
    // The mark starts as done, turns current at the matching step and then coming for the rest.
    // Example: SettingSpeed gives Connecting done, SettingSpeed current, and Identifying and
    // Blocks coming. A step that matches no entry, such as Done, leaves every line marked done.
    const char* mark = msg::kStepDoneMark;
    for (const auto& [step, label] : kSteps) {
        if (step == current) {
            mark = msg::kStepCurrentMark;
        }
        AddLine(text, std::string(indent) + mark + label);
        if (step == current) {
            mark = msg::kStepComingMark;
        }
    }
}

}  // namespace

std::string TransferStepsText(TransferPlan plan, TransferPhase phase, TransferStep step) {
    std::string text;
    if (plan == TransferPlan::Single) {
        AddSteps(text, step, "");
        return text;
    }
    // The running phase's own line is marked current until its step reaches Done, and done after
    // that.
    const char* running = step == TransferStep::Done ? msg::kStepDoneMark : msg::kStepCurrentMark;
    const bool backingUp = phase == TransferPhase::Backup;
    // Example: phase Upload at Blocks gives the backup line done and the upload line current, with
    // its steps indented beneath and Blocks current. In phase Backup the backup line is running
    // and the upload line is still to come.
    AddLine(text, std::string(backingUp ? running : msg::kStepDoneMark) + msg::kPhaseBackup);
    if (backingUp) {
        AddSteps(text, step, kStepIndent);
    }
    AddLine(text, std::string(backingUp ? msg::kStepComingMark : running) + msg::kPhaseUpload);
    if (!backingUp) {
        AddSteps(text, step, kStepIndent);
    }
    return text;
}

// Three marks, each with two phase headings and four step labels both plain and indented, make 3 ×
// (2 + 8) = 30 lines.
std::vector<std::string> EveryStepLine() {
    std::vector<std::string> lines;
    for (const char* mark : {msg::kStepDoneMark, msg::kStepCurrentMark, msg::kStepComingMark}) {
        for (const char* phase : {msg::kPhaseBackup, msg::kPhaseUpload}) {
            lines.push_back(std::string(mark) + phase);
        }
        for (const auto& entry : kSteps) {
            lines.push_back(std::string(mark) + entry.second);
            lines.push_back(std::string(kStepIndent) + mark + entry.second);
        }
    }
    return lines;
}

// Line feeds become spaces, and trailing spaces are then cut, so a text that ends in its own line
// feed leaves no blank at its end.
std::string ProgressStatusLine(const std::string& status) {
    std::string line = status;
    std::replace(line.begin(), line.end(), '\n', ' ');
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

// Drawn with the defaults phase Backup and step Connecting.
TransferProgress::TransferProgress(ProgressDisplay& display, TransferPlan plan)
    : display_(display), plan_(plan) {
    DrawSteps();
    display_.ShowStatus({});
    display_.ShowBlocks(0, 0);
}

void TransferProgress::DrawSteps() {
    display_.ShowSteps(TransferStepsText(plan_, phase_, step_));
}

void TransferProgress::Step(TransferStep step) {
    step_ = step;
    DrawSteps();
}

void TransferProgress::Phase(TransferPhase phase) {
    // Any Phase call turns the list into the two-phase form, whatever plan the object was made
    // with. The new phase's steps start again at Connecting.
    plan_ = TransferPlan::BackupThenUpload;
    phase_ = phase;
    step_ = TransferStep::Connecting;
    DrawSteps();
    display_.ShowBlocks(0, 0);  // the blocks counted so far were the other phase's
}

void TransferProgress::Status(const std::string& text) {
    // The steps the transaction still takes to end the link are what "Stopping..." stands for.
    if (!stopping_) {
        display_.ShowStatus(ProgressStatusLine(text));
    }
}

// Not held back by stopping_, so the final status replaces the "Stopping..." text.
void TransferProgress::Outcome(const std::string& status) {
    display_.ShowStatus(ProgressStatusLine(status));
}

void TransferProgress::Blocks(int done, int total) {
    // A total of 0 or less is ignored, and the count last shown stays. `done` is clamped into
    // 0..total, so Blocks(12, 10) shows 10 of 10.
    if (total > 0) {
        display_.ShowBlocks(std::clamp(done, 0, total), total);
    }
}

void TransferProgress::Stopping() {
    // A second call does nothing, so ShowStopping runs once for each transfer.
    if (stopping_) {
        return;
    }
    stopping_ = true;
    display_.ShowStopping();
    display_.ShowStatus(msg::kProgressStopping);
}

}  // namespace tessera
