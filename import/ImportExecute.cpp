/*
 * Runs Import Execute in two phases. First it picks a branch from the output modes of the local
 * and imported compact images and parses every destination field. It refuses before any copy if a
 * field the branch needs holds no number. Only then does it store the parsed numbers and copy.
 * Each copy moves one output record from the import's arrays A and B into both local images, and
 * the checksums of both images are recomputed once, after all copies. Every refusal shows a stop
 * message through the host, and a completed run ends with the completion message.
 */
#include "import/ImportExecute.h"

#include <algorithm>
#include <cassert>
#include <span>

#include "common/Messages.h"
#include "image/Checksum.h"

namespace tessera {
namespace {

// One 48-byte copy of an output: from the import's array A or B into one local image's array.
struct OutputCopy {
    // When true the destination is the extended image; otherwise it is the compact image.
    bool toExtended;
    // When true array B is used on both sides; otherwise array A.
    bool arrayB;
};

// The order of the four copies of one output.
inline constexpr OutputCopy kOutputCopies[] = {
    {false, false},  // compact A[d] <- import A[k]
    {false, true},   // compact B[d] <- import B[k]
    {true, false},   // extended A[d] <- import A[k]
    {true, true},    // extended B[d] <- import B[k]
};

std::size_t RecordOffset(const LayoutOffsets& layout, bool arrayB, std::size_t output) {
    return arrayB ? layout.outputB(output) : layout.outputA(output);
}

// The destination fields a branch reads: only their numbers must be present.
std::array<bool, kImportOutputCount> FieldsNeeded(ImportBranch branch,
                                                  const ImportControls& current) {
    std::array<bool, kImportOutputCount> needed{};
    // Only field 0 is needed when local is independent and imported is same. Both branches whose
    // local mode is same copy onto output 0 and need no field. When both are independent, the
    // field of each checked output is needed.
    if (branch == ImportBranch::LocalIndependentImportedSame) {
        needed[0] = true;
    } else if (branch == ImportBranch::BothIndependent) {
        needed = current.checked;
    }
    return needed;
}

bool InRange(std::uint32_t destination) {
    // The value is unsigned, so an upper bound is enough to keep destinations within 0..7.
    return destination <= kHighestDestinationOutput;
}

}  // namespace

ImportBranch BranchOf(bool localIndependent, bool importedIndependent) {
    if (!localIndependent) {
        return importedIndependent ? ImportBranch::LocalSameImportedIndependent
                                   : ImportBranch::SameModes;
    }
    return importedIndependent ? ImportBranch::BothIndependent
                               : ImportBranch::LocalIndependentImportedSame;
}

// k is printed as the 0-based output index.
std::string DestinationMissingMessage(std::size_t k) {
    return msg::kDestinationMissingBefore + std::to_string(k) + msg::kDestinationMissingAfter;
}

void CopyImportedOutput(const CompactImage& importImage, std::size_t k, std::size_t d,
                        CompactImage& compact, ExtendedImage& extended) {
    // Guards the offsets below: an index of 8 or more would place a record beyond the output area.
    assert(k < kImportOutputCount && d < kImportOutputCount);
    for (const OutputCopy& copy : kOutputCopies) {
        const std::span<std::uint8_t> to =
            copy.toExtended ? std::span<std::uint8_t>(extended) : std::span<std::uint8_t>(compact);
        const LayoutOffsets& layout = copy.toExtended ? kExtended : kCompact;
        // The source is always read with compact offsets, because the import is held in compact
        // form even when its file was extended.
        const auto from = importImage.begin() +
                          static_cast<std::ptrdiff_t>(RecordOffset(kCompact, copy.arrayB, k));
        std::copy_n(from, kOutputRecordLength,
                    to.begin() + static_cast<std::ptrdiff_t>(RecordOffset(layout, copy.arrayB, d)));
    }
}

ExecuteResult ImportExecute(const CompactImage& importImage, CompactImage& compact,
                            ExtendedImage& extended, DestinationOutputs& destinationOutput,
                            const ImportControls& current, UserHost& host) {
    ExecuteResult result;
    result.branch =
        BranchOf(IsIndependentOutputMode(compact), IsIndependentOutputMode(importImage));

    // Every needed field is checked before the first copy, so a refusal leaves both images whole.
    const auto needed = FieldsNeeded(result.branch, current);
    std::array<std::optional<std::uint32_t>, kImportOutputCount> numbers;
    for (std::size_t k = 0; k < kImportOutputCount; ++k) {
        numbers[k] = ParseDestinationField(current.fieldTexts[k]);
        // Only the lowest-numbered needed field without a number gets the focus. For example, when
        // both modes are independent, boxes 2 and 5 are checked and both fields are empty, field 2
        // is named.
        if (needed[k] && !numbers[k] && !result.focusField) {
            result.focusField = k;
        }
    }
    if (result.focusField) {
        result.outcome = ExecuteOutcome::DestinationMissing;
        host.ShowMessage(DestinationMissingMessage(*result.focusField), MessageIcon::Stop);
        return result;
    }
    // A number is stored for every field that holds one, whether or not it is checked or needed,
    // and even above 7. For example, the text "12" sets that entry to 12.
    for (std::size_t k = 0; k < kImportOutputCount; ++k) {
        if (numbers[k]) {
            destinationOutput[k] = *numbers[k];
        }
    }

    const auto copy = [&](std::size_t k, std::size_t d) {
        CopyImportedOutput(importImage, k, d, compact, extended);
        // Counts only the copies actually performed.
        ++result.copied;
    };
    switch (result.branch) {
        case ImportBranch::SameModes:
            copy(0, 0);
            break;
        case ImportBranch::LocalSameImportedIndependent:
            for (std::size_t k = 0; k < kImportOutputCount; ++k) {
                if (current.checked[k]) {
                    // Every checked output lands on local output 0, so the highest-index checked
                    // output is the one that remains there.
                    copy(k, 0);
                }
            }
            break;
        case ImportBranch::LocalIndependentImportedSame:
            // Unlike the loop below, this branch refuses outright. It returns before the checksums
            // are recomputed and without the completion message, and nothing is copied.
            if (!InRange(destinationOutput[0])) {
                result.outcome = ExecuteOutcome::OutOfRange;
                host.ShowMessage(msg::kDestinationOutOfRange, MessageIcon::Stop);
                return result;
            }
            copy(0, destinationOutput[0]);
            break;
        case ImportBranch::BothIndependent:
            for (std::size_t k = 0; k < kImportOutputCount; ++k) {
                if (!current.checked[k]) {
                    continue;
                }
                // An out-of-range destination skips only that output. Each skip shows its own stop
                // message, the other outputs are still copied and the outcome stays Completed.
                if (!InRange(destinationOutput[k])) {
                    ++result.refused;
                    host.ShowMessage(msg::kDestinationOutOfRange, MessageIcon::Stop);
                    continue;
                }
                copy(k, destinationOutput[k]);
            }
            break;
    }
    // Both checksums are recomputed even when nothing was copied, for example when both modes are
    // independent and no box is checked.
    UpdateChecksum(compact, Layout::Compact);
    UpdateChecksum(extended, Layout::Extended);
    host.ShowMessage(msg::kImportComplete, MessageIcon::None);
    return result;
}

}  // namespace tessera
