// The editor's whole transaction, download or upload, against a processor whose every reply comes
// from the input (see fuzz/ScriptedLine.h): the handshakes, the identity, the speed check, block
// data and the final "Ok", at any pace. Whatever it says, the port ends closed, the outcome is one
// of the three, and the editor's images change only by a download that passed its check.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/UserHost.h"
#include "device/Protocol.h"
#include "device/StopToken.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScriptedLine.h"
#include "image/Checksum.h"
#include "image/Conversion.h"
#include "image/Layout.h"
#include "image/SampleImage.h"
#include "sim/VirtualClock.h"
#include "transfer/DeviceTransaction.h"

using namespace tessera;

namespace {

class CheckingHost final : public UserHost {
  public:
    void SetStatus(const std::string& text) override { (void)text; }
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        (void)icon;
        FUZZ_CHECK(!text.empty());
    }
    void ShowProgress(int done, int total) override {
        FUZZ_CHECK(total > 0 && done >= 0 && done <= total);
        FUZZ_CHECK(done == 0 || done >= lastDone_);  // a new transfer starts at 0
        lastDone_ = done;
    }

  private:
    int lastDone_ = 0;
};

struct Images {
    CompactImage compact;
    ExtendedImage extended;
};

const Images& SampleImages() {
    static const Images images = [] {
        Images made{};
        made.compact = MakeSampleCompactImage(7);
        CompactToExtended(made.compact, made.extended);
        return made;
    }();
    return images;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < fuzz::kHeaderLength) {
        return 0;
    }
    const std::uint8_t setup = data[0];
    VirtualClock clock;
    StopToken stop;
    CheckingHost host;
    fuzz::ScriptedLine line(clock, stop, setup, data[1],
                            std::span(data + fuzz::kHeaderLength, size - fuzz::kHeaderLength));

    const Images& before = SampleImages();
    Images images = before;
    if ((setup & fuzz::kSetupCorruptImage) != 0) {
        images.compact[100] ^= 0x5A;
        images.extended[100] ^= 0x5A;
    }
    const Images given = images;
    const bool download = (setup & fuzz::kSetupDownload) != 0;
    const int baud = protocol::kOfferedBauds[(setup & fuzz::kSetupBaudMask) >> 1];
    std::string model;
    const int result =
        DeviceTransaction({line, clock, host, images.compact, images.extended, stop, &model},
                          "COM1", baud, download ? kDirectionDownload : kDirectionUpload);

    FUZZ_CHECK(result == kTransactionOk || result == kTransactionFailed ||
               result == kTransactionStopped);
    FUZZ_CHECK(!line.IsOpen());
    FUZZ_CHECK(result != kTransactionStopped || stop.Requested());
    if (download && result == kTransactionOk) {
        if (model == protocol::kModelNames[protocol::kExtendedModelCode]) {
            FUZZ_CHECK(ChecksumByMarkerMatches(images.extended, kExtended.checksum));
        } else {
            FUZZ_CHECK(!model.empty());
            FUZZ_CHECK(ChecksumByMarkerMatches(images.compact, kCompact.checksum));
        }
    } else {
        FUZZ_CHECK(images.compact == given.compact && images.extended == given.extended);
    }
    return 0;
}
