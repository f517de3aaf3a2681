#pragma once
// The Import command once its file has been read: judge it, report a refusal, or take it as the
// import and set up the import controls.

#include <cstdint>
#include <span>
#include <string>

#include "common/UserHost.h"
#include "image/Layout.h"
#include "import/ImportControls.h"
#include "import/ImportFile.h"

namespace tessera {

struct ImportRun {
    LoadOutcome outcome = LoadOutcome::Invalid;  // Loaded: the file was taken as the import
    std::string importedSummary;  // the imported output summary's new text, when Loaded
    ImportControls controls;      // the import controls' new state, when Loaded
};

// `fileBytes`: the chosen file's first bytes (at most 11772 are looked at). A refusal shows its
// stop message and changes nothing. On success `importImage` holds the file's compact form and
// `destinationOutput` the set-up's numbers; the caller shows `importedSummary` and applies
// `controls`. `compact` is the local configuration, read only for its output mode.
ImportRun ImportOutputConfiguration(std::span<const std::uint8_t> fileBytes,
                                    const CompactImage& compact, CompactImage& importImage,
                                    DestinationOutputs& destinationOutput, UserHost& host);

// The stop message for an import file that cannot be opened or read; nothing else changes.
void ReportUnreadableImportFile(const std::string& path, const std::string& reason, UserHost& host);

// The text of that message: the file and the operating system's reason.
std::string UnreadableFileMessage(const std::string& path, const std::string& reason);

}  // namespace tessera
