#pragma once
// Judging a configuration file's bytes the way the editor loads them, and choosing what Save
// writes. Pure functions: reading and writing the file itself is the caller's.

#include <cstdint>
#include <span>

#include "image/Layout.h"
#include "image/LoadOutcome.h"

namespace tessera {

// Enough of a file to judge it: files longer than an extended image are read only this far.
inline constexpr std::size_t kFileReadLimit = kExtendedSize;

struct JudgedFile {
    LoadOutcome outcome = LoadOutcome::Invalid;
    Layout layoutRead = Layout::Compact;  // by length; meaningless when Invalid
    std::uint16_t computed = 0;           // checksum of the image as read
    std::uint16_t stored = 0;             // word stored in that image
    CompactImage compact{};               // both layouts of the configuration, filled when the
    ExtendedImage extended{};             // outcome is Loaded or ChecksumMismatch
};

// The file's length decides the layout (11772 or more: extended, 10376..11771: compact, less:
// invalid); the image as read decides validity; the other layout is built by conversion.
// `fileBytes` may be a prefix of the file as long as it holds min(file length, 11772) bytes.
JudgedFile JudgeConfigurationFile(std::span<const std::uint8_t> fileBytes);

// What Save writes: the extended image when the compact image's byte 0 carries the marker.
std::span<const std::uint8_t> ImageToSave(const CompactImage& compact,
                                          const ExtendedImage& extended);

// The second look after a download: the image the marker selects matches its stored checksum,
// byte 0 taken as its low nibble.
bool SelectedImageIntact(const CompactImage& compact, const ExtendedImage& extended);

}  // namespace tessera
