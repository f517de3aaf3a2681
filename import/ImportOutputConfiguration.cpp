#include "import/ImportOutputConfiguration.h"

#include <string_view>
#include <utility>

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
    importImage = judged.compact;
    ImportSetUp setUp = SetUpImportControls(
        IsIndependentOutputMode(compact), IsIndependentOutputMode(importImage), destinationOutput);
    destinationOutput = setUp.destinationOutput;
    run.controls = std::move(setUp.controls);
    return run;
}

std::string UnreadableFileMessage(const std::string& path, const std::string& reason) {
    // The format holds two %s: the path first, then the reason.
    const std::string_view format = msg::kCannotReadFileFormat;
    std::string text;
    std::size_t from = 0;
    for (const std::string* value : {&path, &reason}) {
        const std::size_t at = format.find("%s", from);
        text.append(format.substr(from, at - from));
        text.append(*value);
        from = at + 2;
    }
    text.append(format.substr(from));
    return text;
}

void ReportUnreadableImportFile(const std::string& path, const std::string& reason,
                                UserHost& host) {
    host.ShowMessage(UnreadableFileMessage(path, reason), MessageIcon::Stop);
}

}  // namespace tessera
