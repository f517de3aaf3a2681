/*
 * Builds a single-phase step list: one line for each entry of kSteps, in order. Steps before
 * `current` are marked done, `current` itself is marked current, and the rest are marked as still
 * to come. A `current` that matches no entry leaves every line marked done.
 */
#include "app/logic/TransferSteps.h"

#include <array>
#include <utility>

#include "common/Messages.h"

namespace tessera {
namespace {

inline constexpr std::array<std::pair<TransferStep, const char*>, 4> kSteps = {{
    {TransferStep::Connecting, msg::kStepConnecting},
    {TransferStep::SettingSpeed, msg::kStepSettingSpeed},
    {TransferStep::Identifying, msg::kStepIdentifying},
    {TransferStep::Blocks, msg::kStepBlocks},
}};

}  // namespace

std::string TransferStepsText(TransferStep current) {
    std::string text;
    const char* mark = msg::kStepDoneMark;
    for (const auto& [step, label] : kSteps) {
        if (step == current) {
            mark = msg::kStepCurrentMark;
        }
        // The line feed separates entries, so there is none before the first line.
        if (!text.empty()) {
            text += '\n';
        }
        text += std::string(mark) + label;
        if (step == current) {
            mark = msg::kStepComingMark;
        }
    }
    return text;
}

}  // namespace tessera
