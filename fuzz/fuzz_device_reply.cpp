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
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScriptedLine.h"
#include "fuzz/ScriptedTransaction.h"
#include "image/Checksum.h"
#include "image/Layout.h"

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

const fuzz::EditorImages& Sample() {
    static const fuzz::EditorImages images = fuzz::SampleEditorImages();
    return images;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < fuzz::kHeaderLength) {
        return 0;
    }
    fuzz::EditorImages images = Sample();
    if ((data[0] & fuzz::kSetupCorruptImage) != 0) {
        images.compact[100] ^= 0x5A;
        images.extended[100] ^= 0x5A;
    }
    const fuzz::EditorImages given = images;
    CheckingHost host;
    const fuzz::ScriptRun run = fuzz::RunScript(std::span(data, size), host, images);

    FUZZ_CHECK(run.result == TransactionResult::Ok || run.result == TransactionResult::Failed ||
               run.result == TransactionResult::Stopped);
    FUZZ_CHECK(!run.portLeftOpen);
    FUZZ_CHECK(run.result != TransactionResult::Stopped || run.stopRequested);
    if (run.download && run.result == TransactionResult::Ok) {
        if (run.model == protocol::kModelNames[protocol::kExtendedModelCode]) {
            FUZZ_CHECK(ChecksumByMarkerMatches(images.extended, kExtended.checksum));
        } else {
            FUZZ_CHECK(!run.model.empty());
            FUZZ_CHECK(ChecksumByMarkerMatches(images.compact, kCompact.checksum));
        }
    } else {
        FUZZ_CHECK(images.compact == given.compact && images.extended == given.extended);
    }
    return 0;
}
