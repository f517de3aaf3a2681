/*
 * Handles an import once the file's bytes are in hand. It judges them, and on a refusal it shows
 * the refusal message and returns. Otherwise it builds the imported summary, stores the compact
 * form as the import and sets up the controls from both images' output modes. The two
 * unreadable-file functions fill the path and the system's reason into one message format.
 */
#include "import/ImportOutputConfiguration.h"

#include <string_view>
#include <utility>

#include "common/FillMessage.h"
#include "common/Messages.h"
#include "image/OutputSummary.h"

namespace tessera {

ImportRun ImportOutputConfiguration(std::span<const std::uint8_t> fileBytes,
                                    const CompactImage& compact, CompactImage& importImage,
                                    DestinationOutputs& destinationOutput, UserHost& host) {
    const JudgedImport judged = JudgeImportFile(fileBytes);
    ImportRun run;
    run.outcome = judged.outcome;
    if (judged.outcome != LoadOutcome::Loaded) {
        host.ShowMessage(RefusalMessage(judged.outcome), MessageIcon::Stop);
        return run;
    }
    run.importedSummary = BuildOutputSummary(judged.compact, SummaryKind::Imported);
    // The import is replaced only after the judgement succeeds, so a refused file leaves the
    // previous import and destinations untouched.
    importImage = judged.compact;
    ImportSetUp setUp = SetUpImportControls(
        IsIndependentOutputMode(compact), IsIndependentOutputMode(importImage), destinationOutput);
    destinationOutput = setUp.destinationOutput;
    run.controls = std::move(setUp.controls);
    return run;
}

std::string UnreadableFileMessage(const std::string& path, const std::string& reason) {
    static_assert(PlaceholderCount(msg::kCannotReadFileFormat) == 2, "the path, then the reason");
    return FillMessageEach(msg::kCannotReadFileFormat, {path, reason});
}

void ReportUnreadableImportFile(const std::string& path, const std::string& reason,
                                UserHost& host) {
    host.ShowMessage(UnreadableFileMessage(path, reason), MessageIcon::Stop);
}

}  // namespace tessera
