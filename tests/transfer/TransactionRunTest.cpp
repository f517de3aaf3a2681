/*
 * Runs whole transactions through the rig against a simulated processor and checks the line
 * traffic, pauses, status texts and images they leave behind. Some tests pin the exact opening of
 * the trace down to each pacing pause. Others check the order of milestones, a port that cannot be
 * found, a reopen refused at the new speed, and which firmware revisions are accepted. The
 * parameterised EveryModel suite runs a download and an upload for each model code 0 to 3 at every
 * offered speed. For those runs it checks the marker bits, checksums and patched bytes of the
 * stored image, and the commands that close the link.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/Messages.h"
#include "device/Protocol.h"
#include "image/Checksum.h"
#include "tests/transfer/TransferRig.h"

namespace tessera::testing {
namespace {

// True when `part` appears in `trace` as one unbroken run.
bool Contains(const Trace& trace, const Trace& part) {
    // std::search returns the first position of a matching run. An empty part therefore counts as
    // found whenever the trace itself is not empty.
    return std::search(trace.begin(), trace.end(), part.begin(), part.end()) != trace.end();
}

TEST(TransactionRun, ConnectsChangesSpeedAndIdentifiesWithTheProtocolsPauses) {
    Rig rig(Holding(protocol::kExtendedModelCode));
    ASSERT_EQ(rig.Run(TransferDirection::Download, 57600), TransactionResult::Ok);

    Trace expected = {"open 9600",
                      "p100",
                      "> M",
                      "p18",
                      "> 7305",
                      "p37",
                      "status: Status: Connect to Corvane Video Processor...",
                      "p1000",
                      "p100",
                      "> e",
                      "p18"};
    // Eight pauses of 40 ms make up the 320 ms that an unanswered 20-byte read lasts.
    expected.insert(expected.end(), 8, "p40");  // "Ok" read only when the 20-byte wait runs out
    expected.insert(expected.end(),
                    {"> B", "p18", "> 057600", "p50", "status: Status: Set communication speed...",
                     "close", "p200", "open 57600"});
    // At the new speed the expected trace has twenty "e" writes, each followed by its 18 ms
    // pacing, before the pause of 100 and the e that gets its answer.
    expected = Repeated(expected, {"> e", "p18"}, 20);
    expected.insert(expected.end(), {"p100", "> e", "p18"});  // the first read of 2 found "Ok"
    expected.insert(expected.end(), 8, "p40");
    expected.insert(
        expected.end(),
        {"status: Status: Checking firmware version...", "> I", "p18",
         "status: Status: Damson SW Rev:122204 Serial:16\n",
         "status: Status: Start downloading configuration, this may take a while...", "p100", "> L",
         "p18", "> 000100", "p50", "> N", "p18", "> Q", "p18", "p40", "> L"});
    // Only a prefix is compared; the trace goes on with the remaining blocks and the closing
    // commands, and those are not pinned here.
    const Trace trace = rig.TraceSince();
    ASSERT_GE(trace.size(), expected.size());
    EXPECT_EQ(Trace(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

TEST(TransactionRun, EachStepIsShownBeforeItsFirstCommandAndTheBlockCountBeforeTheFirstBlock) {
    for (const TransferDirection direction :
         {TransferDirection::Download, TransferDirection::Upload}) {
        // The two model codes give different block counts, so the "0 of N blocks" milestone is
        // checked for both sizes.
        for (const int model : {protocol::kModelBirch, protocol::kExtendedModelCode}) {
            SCOPED_TRACE(
                (direction == TransferDirection::Download ? "download, model " : "upload, model ") +
                std::to_string(model));
            Rig rig(Holding(model));
            ASSERT_EQ(rig.Run(direction, 28800), TransactionResult::Ok);
            const std::string blocks =
                std::to_string(model == protocol::kExtendedModelCode ? 46 : 41);
            // Each milestone with the command the editor wrote next.
            std::vector<std::string> seen;
            // Each milestone is paired with the first write recorded after it. A milestone with
            // nothing written after it would read "step n > ". Only the first five are kept,
            // because the later milestones are block progress that this test does not pin.
            for (const auto& milestone : rig.host.milestones) {
                const auto writes = rig.WrittenTextsSince(milestone.afterLineEvents);
                seen.push_back(milestone.what + " > " + (writes.empty() ? "" : writes.front()));
                if (seen.size() == 5) {
                    break;
                }
            }
            EXPECT_EQ(seen,
                      (std::vector<std::string>{"step 0 > M", "step 1 > B", "step 2 > I",
                                                "step 3 > L", "0 of " + blocks + " blocks > L"}));
            // The last progress report must be N of N, so every block was counted, for example 46
            // of 46 for the extended model.
            EXPECT_EQ(rig.host.progress.back(),
                      std::make_pair(std::stoi(blocks), std::stoi(blocks)));
        }
    }
}

TEST(TransactionRun, APortThatDoesNotExistEndsAfterTheFirstHandshakeWithItsReason) {
    Rig rig(Holding(protocol::kModelBirch));
    EXPECT_EQ(rig.Run(TransferDirection::Upload, 28800, "COM12"), TransactionResult::Failed);
    EXPECT_TRUE(rig.WritesSince(0).empty());
    // Two drains, the access code's pacing, the second, the e's pacing and the 320 ms wait.
    EXPECT_EQ(rig.clock.Now(), std::chrono::milliseconds{100 + 18 + 37 + 1000 + 100 + 18 + 320});
    const auto messages = rig.host.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 is a prefix test. The message must begin with the connect-failed text
    // and then carry only the cause line.
    EXPECT_EQ(messages[0].first.rfind(msg::kConnectFailed, 0), 0u);
    EXPECT_EQ(messages[0].first.substr(std::string(msg::kConnectFailed).size()),
              "\nCause: COM12 could not be opened: No such file or directory.");
}

TEST(TransactionRun, AReopenThatFailsStillTakesEveryAnswerReadBeforeGivingUp) {
    Rig rig(Holding(protocol::kModelCedar));
    // Only the open with index 1, the reopen at the new speed, has its line settings refused. The
    // first open at 9600 succeeds, so the handshake and the speed change go out normally.
    rig.line.beforeOpen = [&rig](int index) {
        rig.sim.RefuseOpenSteps({.lineSettings = index == 1});
    };
    EXPECT_EQ(rig.Run(TransferDirection::Download, 14400), TransactionResult::Failed);

    Trace expected = {"open refused", "close"};  // opened, then closed when set-up failed
    expected.insert(expected.end(), 20, "p18");  // the e bytes pace with nothing open
    expected.insert(expected.end(), std::size_t{21} * 8,
                    "p40");  // 21 reads of 2, each finding nothing
    expected.insert(expected.end(), {"p100", "p18"});
    expected.insert(expected.end(), 8, "p40");
    const Trace trace = rig.TraceSince();
    // The comparison starts at the refused open, so the connection at 9600 before it is not
    // checked here.
    const auto reopen = std::find(trace.begin(), trace.end(), "open refused");
    ASSERT_NE(reopen, trace.end());
    EXPECT_EQ(Trace(reopen, reopen + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(
        rig.host.Messages().at(0).first,
        std::string(msg::kSpeedFailed) + "\nCause: COM1 could not be opened: Invalid argument.");
}

TEST(TransactionRun, RevisionsOlderThan122204AreRefused) {
    struct Case {
        std::uint32_t revision;
        TransactionResult result;
    };
    // Acceptance is not a plain numeric comparison of the value. 0x010105 is smaller than 0x122204
    // yet passes, while 0x123103 is larger and fails.
    for (const Case c :
         {Case{0x122204, TransactionResult::Ok}, Case{0x010105, TransactionResult::Ok},
          Case{0x122104, TransactionResult::Failed}, Case{0x123103, TransactionResult::Failed}}) {
        SCOPED_TRACE(c.revision);
        sim::ProcessorConfig config = Holding(protocol::kModelCedar);
        config.revision = c.revision;
        Rig rig(std::move(config));
        EXPECT_EQ(rig.Run(TransferDirection::Download), c.result);
        const auto messages = rig.host.Messages();
        ASSERT_FALSE(messages.empty());
        // An accepted revision must still produce some first message, but not the firmware one. A
        // refused revision must make that text the very first message.
        EXPECT_EQ(messages[0].first == msg::kFirmwareTooOld, c.result != TransactionResult::Ok);
    }
}

struct ModelCase {
    int modelCode;
    int baud;
    TransferDirection direction;
};

// Builds the test name from direction, model name and speed, for example "Upload" + the model's
// name + "57600". kModelNames is indexed by the model code.
std::string Name(const ModelCase& c) {
    return std::string(c.direction == TransferDirection::Download ? "Download" : "Upload") +
           protocol::kModelNames[static_cast<std::size_t>(c.modelCode)] + std::to_string(c.baud);
}

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << Name(c);
}

class EveryModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(EveryModel, TransfersAtTheChosenSpeed) {
    const auto [modelCode, baud, direction] = GetParam();
    Rig rig(Holding(modelCode));
    const CompactImage compactBefore = rig.compact;
    const ExtendedImage extendedBefore = rig.extended;
    const bool extended = modelCode == protocol::kExtendedModelCode;

    ASSERT_EQ(rig.Run(direction, baud), TransactionResult::Ok);

    // Exactly two opens are expected: the connect at 9600 and the reopen at the chosen speed, with
    // no retries.
    EXPECT_EQ(rig.OpenBauds(), (std::vector<int>{9600, baud}));
    // SpeedChangeCommand's first character appears in the trace as its own write ("> B").
    // substr(1) leaves the digits that follow, such as "057600".
    EXPECT_TRUE(Contains(rig.TraceSince(),
                         {"> B", "p18", "> " + protocol::SpeedChangeCommand(baud).substr(1), "p50",
                          "status: Status: Set communication speed...", "close", "p200",
                          "open " + std::to_string(baud)}));
    const auto commands = rig.WrittenTextsSince(0);
    if (direction == TransferDirection::Download) {
        EXPECT_EQ(rig.host.LastStatus(), msg::kStatusDownloadDone);
        const auto& held = rig.processor.Image();
        Bytes stored = extended ? Bytes(rig.extended.begin(), rig.extended.end())
                                : Bytes(rig.compact.begin(), rig.compact.end());
        // A download sets the marker bits in the first byte of both window images for the extended
        // model and clears them otherwise. Those bits are masked off before the bytes are compared
        // with what the processor held.
        EXPECT_EQ(stored[0] & kMarkerMask, extended ? kExtendedMarker : 0);
        EXPECT_EQ(rig.compact[0] & kMarkerMask, extended ? kExtendedMarker : 0);
        stored[0] &= kLowNibbleMask;
        EXPECT_EQ(stored, held);
        EXPECT_TRUE(ChecksumMatches(rig.compact, Layout::Compact));
        EXPECT_TRUE(ChecksumMatches(rig.extended, Layout::Extended));
        EXPECT_EQ(commands.back(), "X");
    } else {
        EXPECT_EQ(rig.host.LastStatus(), msg::kStatusUploadDone);
        EXPECT_EQ(rig.compact, compactBefore);
        EXPECT_EQ(rig.extended, extendedBefore);
        EXPECT_EQ(rig.processor.ShutDowns(), 1);
        const Bytes& stored = rig.processor.Image();
        EXPECT_TRUE(ChecksumMatches(stored, extended ? Layout::Extended : Layout::Compact));
        // The processor receives the first byte with its marker bits stripped to the low nibble.
        EXPECT_EQ(stored[0], (extended ? extendedBefore[0] : compactBefore[0]) & kLowNibbleMask);
        const bool adjusted =
            modelCode == protocol::kModelAlder || modelCode == protocol::kModelBirch;
        // For the compact layout, bytes 52 to 55 are rewritten to 0, 0, 2, 2 on upload for Alder
        // and Birch only. The other compact models get them unchanged from the window's image.
        if (!extended) {
            EXPECT_EQ(Bytes(stored.begin() + 52, stored.begin() + 56),
                      adjusted ? Bytes({0, 0, 2, 2})
                               : Bytes(compactBefore.begin() + 52, compactBefore.begin() + 56));
        }
        // An upload must end with X followed by "05", and X may be written only that once in the
        // whole run.
        EXPECT_EQ((std::vector<std::string>(commands.end() - 2, commands.end())),
                  (std::vector<std::string>{"X", "05"}));
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "X"), 1);
    }
}

std::vector<ModelCase> EveryModelAndSpeed() {
    std::vector<ModelCase> cases;
    for (const TransferDirection direction :
         {TransferDirection::Download, TransferDirection::Upload}) {
        // The loop treats model codes as the range 0 to 3, which are also the indices Name uses
        // into kModelNames. The suite therefore has 2 × 4 × the number of offered speeds cases.
        for (int model = 0; model < 4; ++model) {
            for (const int baud : protocol::kOfferedBauds) {
                cases.push_back({model, baud, direction});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Transaction, EveryModel, ::testing::ValuesIn(EveryModelAndSpeed()),
                         [](const auto& test) { return Name(test.param); });

}  // namespace
}  // namespace tessera::testing
