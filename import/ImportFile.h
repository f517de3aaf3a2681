#pragma once
// Judging the file an import reads: either layout, checked by the checksum its own marker selects.

#include <cstdint>
#include <span>

#include "image/Layout.h"
#include "image/LoadOutcome.h"

namespace tessera {

struct JudgedImport {
    // Loaded: imported. ChecksumMismatch also when the checksum by marker cannot be taken.
    LoadOutcome outcome = LoadOutcome::Invalid;
    Layout layoutRead = Layout::Compact;  // by length; meaningless when Invalid
    CompactImage compact{};  // the file in compact layout; of it only the output mode byte and
                             // the output area are meaningful
};

// `fileBytes` is the file's start, at least min(file length, 11772) bytes. 11772 bytes or more:
// extended, reduced to compact for the import; 10376..11771: compact, its first 10376 bytes;
// fewer: invalid. A compact-length file carrying the extended marker is a checksum mismatch.
JudgedImport JudgeImportFile(std::span<const std::uint8_t> fileBytes);

}  // namespace tessera
