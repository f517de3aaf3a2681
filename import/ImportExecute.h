#pragma once
// Import Execute: copies chosen imported outputs onto local outputs in both local images.

#include <cstddef>
#include <optional>
#include <string>

#include "common/UserHost.h"
#include "image/Layout.h"
#include "import/ImportControls.h"

namespace tessera {

// Chosen by the output modes read when Import Execute runs.
enum class ImportBranch {
    SameModes,                     // imported output 0 onto local output 0
    LocalSameImportedIndependent,  // every checked output onto local output 0
    LocalIndependentImportedSame,  // imported output 0 onto destinationOutput[0]
    BothIndependent,               // every checked output k onto destinationOutput[k]
};

ImportBranch BranchOf(bool localIndependent, bool importedIndependent);

enum class ExecuteOutcome {
    Completed,           // checksums recomputed, "Import complete." shown
    OutOfRange,          // the one destination was above 7: nothing copied
    DestinationMissing,  // a destination field it needs holds no number: nothing copied
};

struct ExecuteResult {
    ExecuteOutcome outcome = ExecuteOutcome::Completed;
    ImportBranch branch = ImportBranch::SameModes;
    std::size_t copied = 0;                 // outputs copied
    std::size_t refused = 0;                // checked outputs skipped for a destination above 7
    std::optional<std::size_t> focusField;  // the destination field that should get the focus
};

// The stop message for imported output k's destination field left empty.
std::string DestinationMissingMessage(std::size_t k);

// Imported output k onto local output d: arrays A and B, into the compact then the extended
// image. Nothing else changes; checksums are the caller's. k and d must be 0..7.
void CopyImportedOutput(const CompactImage& importImage, std::size_t k, std::size_t d,
                        CompactImage& compact, ExtendedImage& extended);

// Runs Import Execute on the window's data. `current` carries the check marks and destination
// field texts as they stand (enable states are not read). Every destination field that holds a
// number is taken into `destinationOutput`; when a field the branch needs holds none, a stop
// message asks for a digit, `focusField` names it and nothing at all is copied. Messages go
// through `host`; the caller rebuilds the local summary afterwards, whatever the outcome.
ExecuteResult ImportExecute(const CompactImage& importImage, CompactImage& compact,
                            ExtendedImage& extended, DestinationOutputs& destinationOutput,
                            const ImportControls& current, UserHost& host);

}  // namespace tessera
