#pragma once
// Small configurations whose outputs say whose they are: every byte of a local output record
// and of an imported one carries a tag, so a test can tell which output landed where.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/UserHost.h"
#include "image/Layout.h"

namespace tessera::import_test {

// Tags: the record of output k in array A or B is filled with tag + k.
inline constexpr std::uint8_t kLocalTagA = 0x40;
inline constexpr std::uint8_t kLocalTagB = 0x50;
inline constexpr std::uint8_t kImportTagA = 0x60;
inline constexpr std::uint8_t kImportTagB = 0x70;

inline constexpr int kUntouched = -1;  // a local output still holding its own records
inline constexpr int kMixed = -2;      // a local output whose four records disagree
inline constexpr int U = kUntouched;
using Holdings = std::array<int, kOutputsPerArray>;

// The window's two images after loading a compact file with this output mode byte.
struct LocalImages {
    CompactImage compact{};
    ExtendedImage extended{};
};
LocalImages MakeLocal(std::uint8_t outputMode);

// A valid compact import file with this output mode byte and import-tagged outputs.
CompactImage MakeImportCompact(std::uint8_t outputMode);

// The same configuration as a valid extended file carrying the marker.
ExtendedImage MakeImportExtended(std::uint8_t outputMode);

// Which imported output each local output holds, judged in one image of the given layout.
Holdings HoldingsIn(std::span<const std::uint8_t> image, Layout layout);

// Holdings in both local images, kMixed where they disagree.
Holdings HoldingsOf(const LocalImages& images);

// True when the two images differ nowhere but in output arrays A and B and the checksum word.
bool SameOutsideOutputs(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                        Layout layout);

// A user host that keeps every message shown.
class RecordingHost : public UserHost {
  public:
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        messages.emplace_back(text, icon);
    }
    std::vector<std::string> Texts() const;

    std::vector<std::string> statuses;
    std::vector<std::pair<std::string, MessageIcon>> messages;
};

}  // namespace tessera::import_test
