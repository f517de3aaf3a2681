/*
 * Tests the compact and extended download functions against the simulated processor held in a Rig.
 * Each test connects, records the index that Connect returns, and then checks only the traffic
 * after that index: the commands written, the pauses in virtual time, and the reads. The checks
 * cover the block request sequence, where the downloaded image is stored in both layouts, the
 * checksum and marker handling, short and empty reads, and the failure cases, in which both stored
 * images must stay untouched.
 */
#include <gtest/gtest.h>

#include "common/Bytes.h"
#include "device/Protocol.h"
#include "image/Checksum.h"
#include "image/SampleImage.h"
#include "tests/transfer/TransferRig.h"
#include "transfer/Download.h"

namespace tessera::testing {
namespace {

using ms = std::chrono::milliseconds;

// Picks the extended download only for kExtendedModelCode; every other code uses the compact one.
// Both calls take the same rig members.
TransferResult Download(Rig& rig, int modelCode) {
    return modelCode == protocol::kExtendedModelCode
               ? DownloadExtendedImage(rig.port, rig.compact, rig.extended, rig.host, rig.stop)
               : DownloadCompactImage(rig.port, rig.compact, rig.extended, rig.host, rig.stop);
}

// The commands of a download in which every read brings its whole block.
std::vector<std::string> BlockRequests(std::size_t imageSize) {
    // Per block, the sequence is "L", the length command without its first character, "N" on the
    // first block only, and then "Q". A block is kMaxBlock bytes, except that the last block takes
    // the remainder.
    std::vector<std::string> commands;
    for (std::size_t at = 0; at < imageSize; at += protocol::kMaxBlock) {
        commands.push_back("L");
        commands.push_back(
            protocol::BlockLengthCommand(std::min(imageSize - at, protocol::kMaxBlock)).substr(1));
        if (at == 0) {
            commands.push_back("N");
        }
        commands.push_back("Q");
    }
    return commands;
}

struct SpeedCase {
    int modelCode;
    int baud;
};

// Used both for the generated test names and, through PrintTo, for failure messages, e.g. code 3
// at 9600 gives that model's name followed by "9600".
std::string Name(const SpeedCase& c) {
    return std::string(protocol::kModelNames[static_cast<std::size_t>(c.modelCode)]) +
           std::to_string(c.baud);
}

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << Name(c);
}

class WholeBlocks : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(WholeBlocks, RequestsEveryBlockOnceWithTheProtocolsPausesAndStoresBothLayouts) {
    const auto [modelCode, baud] = GetParam();
    Rig rig(Holding(modelCode));
    // Connect returns a position in the rig's record, so the checks below skip the link setup.
    const std::size_t start = rig.Connect(baud);
    const auto& held = rig.processor.Image();

    ASSERT_EQ(Download(rig, modelCode), TransferResult::Ok);

    const bool extended = modelCode == protocol::kExtendedModelCode;
    const std::vector<std::string> expected = BlockRequests(held.size());
    EXPECT_EQ(rig.WrittenTextsSince(start), expected);
    EXPECT_EQ((std::vector<std::string>(expected.begin(), expected.begin() + 7)),
              (std::vector<std::string>{"L", "000100", "N", "Q", "L", "000100", "Q"}));
    // With 256-byte blocks ("000100"), the extended image is 45 full blocks plus a last block of
    // 0xFC (252) bytes, and the compact image is 40 full blocks plus 0x88 (136) bytes. That gives
    // 46 and 41 requests.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "000100"), extended ? 45 : 40);
    // The last request's length sits second from the end because only its "Q" follows it.
    EXPECT_EQ(expected[expected.size() - 2], extended ? "0000FC" : "000088");

    // Drain, then per request: L, its digits, N (first only), Q, the wait before reading.
    std::vector<ms> pauses = {100ms, 18ms, 50ms, 18ms, 18ms, 40ms};
    // The first request has six pauses (drain, L, digits, N, Q, wait), and each later one has four
    // because it sends no N. For extended images that is 6 + 45 × 4 = 186 pauses.
    for (std::size_t i = 1; i < (extended ? 46u : 41u); ++i) {
        pauses.insert(pauses.end(), {18ms, 50ms, 18ms, 40ms});
    }
    EXPECT_EQ(rig.PausesSince(start), pauses);

    if (extended) {
        // An extended download stores byte 0 with the marker set and every other byte as received.
        Bytes stored(rig.extended.begin(), rig.extended.end());
        EXPECT_EQ(stored[0], held[0] | kExtendedMarker);
        stored[0] = held[0];
        EXPECT_EQ(stored, held);
        EXPECT_EQ(rig.compact[0] & kMarkerMask, kExtendedMarker);
    } else {
        // A compact download stores the bytes as received in the compact image, and the extended
        // copy is still filled and marked, so one download sets up both layouts.
        EXPECT_EQ(Bytes(rig.compact.begin(), rig.compact.end()), held);
        EXPECT_EQ(rig.compact[0] & kMarkerMask, 0);
        EXPECT_EQ(rig.extended[0] & kMarkerMask, kExtendedMarker);
    }
    EXPECT_TRUE(ChecksumMatches(rig.compact, Layout::Compact));
    EXPECT_TRUE(ChecksumMatches(rig.extended, Layout::Extended));
    ASSERT_FALSE(rig.host.progress.empty());
    // Both members of the last progress pair equal the block count.
    EXPECT_EQ(rig.host.progress.back(), std::make_pair(extended ? 46 : 41, extended ? 46 : 41));
}

INSTANTIATE_TEST_SUITE_P(Download, WholeBlocks,
                         ::testing::Values(SpeedCase{0, 57600}, SpeedCase{2, 9600},
                                           SpeedCase{3, 57600}, SpeedCase{3, 9600}),
                         [](const auto& param) { return Name(param.param); });

// Byte 0 of 0x03 is stored as 0x43 in both layouts, while the checksum word stays identical to the
// source's. This shows the sum leaves the marker out.
TEST(Download, ExtendedByteZeroGetsTheMarkerAndIsSummedWithout) {
    ExtendedImage held = MakeSampleExtendedImage(4);
    held[0] = 0x03;
    UpdateChecksum(held, Layout::Extended);
    sim::ProcessorConfig config = Holding(protocol::kExtendedModelCode);
    config.image.assign(held.begin(), held.end());
    Rig rig(std::move(config));
    rig.Connect(28800);

    ASSERT_EQ(DownloadExtendedImage(rig.port, rig.compact, rig.extended, rig.host, rig.stop),
              TransferResult::Ok);
    EXPECT_EQ(rig.extended[0], 0x43);
    EXPECT_EQ(rig.compact[0], 0x43);
    EXPECT_EQ(readU16le(rig.extended, kExtended.checksum), readU16le(held, kExtended.checksum));
    EXPECT_TRUE(ChecksumMatches(rig.compact, Layout::Compact));
}

TEST(Download, ShortReadsContinueWhereTheDataStopped) {
    sim::Faults trickle;
    // Because every read returns only part of a block, the transfer has to resume inside the block
    // rather than request it again.
    trickle.trickleBytes = 10;  // 10 bytes every 50 ms: no read brings a whole block
    Rig rig(Holding(protocol::kModelBirch, trickle));
    const std::size_t start = rig.Connect(57600);

    ASSERT_EQ(DownloadCompactImage(rig.port, rig.compact, rig.extended, rig.host, rig.stop),
              TransferResult::Ok);
    EXPECT_EQ(Bytes(rig.compact.begin(), rig.compact.end()), rig.processor.Image());

    const auto commands = rig.WrittenTextsSince(start);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "N"), 1);
    // The eighth command, "L", starts the third request, so the second block was requested
    // normally with no extra "N".
    EXPECT_EQ((std::vector<std::string>(commands.begin(), commands.begin() + 8)),
              (std::vector<std::string>{"L", "000100", "N", "Q", "L", "000100", "Q", "L"}));
    const auto& events = rig.sim.Events();
    const auto firstRead =
        std::find_if(events.begin() + static_cast<std::ptrdiff_t>(start), events.end(),
                     [](const sim::LineEvent& e) { return e.kind == sim::LineEvent::Kind::Read; });
    ASSERT_NE(firstRead, events.end());
    // The first read asks for a full 256-byte block but gets between 1 and 255 bytes.
    EXPECT_EQ(firstRead->asked, 256u);
    EXPECT_GT(firstRead->bytes.size(), 0u);
    EXPECT_LT(firstRead->bytes.size(), 256u);
}

TEST(Download, EveryReadThatBringsDataStartsTheIdleCountAgain) {
    const CompactImage held = MakeSampleCompactImage(3);
    sim::Faults silent;
    silent.noSavedConfig = true;
    Rig rig(Holding(protocol::kModelCedar, silent));
    const std::size_t start = rig.Connect(57600);
    // Nine empty reads before every block: 369 in all, never ten in a row.
    std::size_t position = 0;
    int reads = 0;
    // Every tenth read delivers the next block of held; the nine reads before it come back empty.
    // Over 41 compact blocks that is 41 × 9 = 369 empty reads.
    rig.line.beforeRead = [&](int) {
        if (++reads % 10 == 0) {
            const std::size_t count = std::min(protocol::kMaxBlock, held.size() - position);
            rig.sim.Deliver(std::span(held).subspan(position, count));
            position += count;
        }
    };

    ASSERT_EQ(DownloadCompactImage(rig.port, rig.compact, rig.extended, rig.host, rig.stop),
              TransferResult::Ok);
    EXPECT_EQ(rig.compact, held);
    const auto pauses = rig.PausesSince(start);
    std::vector<ms> firstRequest = {100ms, 18ms, 50ms, 18ms, 18ms, 40ms};
    // Counting 6 pauses for the first request, 9 waits of 40 ms after the empty reads and 4 pauses
    // for the second request gives the 19 pauses compared.
    firstRequest.insert(firstRequest.end(), 9, 40ms);
    firstRequest.insert(firstRequest.end(), {18ms, 50ms, 18ms, 40ms});
    EXPECT_EQ(std::vector<ms>(pauses.begin(), pauses.begin() + 19), firstRequest);
}

TEST(Download, AProcessorThatSendsNothingGivesUpAfterTenEmptyReads) {
    sim::Faults silent;
    silent.noSavedConfig = true;
    Rig rig(Holding(protocol::kModelAlder, silent));
    const std::size_t start = rig.Connect(57600);
    const auto began = rig.clock.Now();

    EXPECT_EQ(DownloadCompactImage(rig.port, rig.compact, rig.extended, rig.host, rig.stop),
              TransferResult::Failed);
    std::vector<ms> pauses = {100ms, 18ms, 50ms, 18ms, 18ms, 40ms};
    pauses.insert(pauses.end(), 10, 40ms);
    EXPECT_EQ(rig.PausesSince(start), pauses);
    // Each empty read of 256 bytes waits its whole 276 ms; the request's nine bytes take their
    // line time.
    EXPECT_EQ(rig.clock.Now() - began, 244ms + 9 * protocol::ByteTime(57600) + 10 * (276ms + 40ms));
    EXPECT_EQ(rig.WrittenTextsSince(start), (std::vector<std::string>{"L", "000100", "N", "Q"}));
}

struct FailureCase {
    const char* name;
    int modelCode;
    sim::Faults faults;
    TransferResult result;
    // This counts the "L" commands written; a block that never arrives still counts as requested.
    int requests;  // block requests sent before giving up
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// A captureless lambda converts to this function pointer and sets one field on otherwise default
// Faults.
sim::Faults Fault(void (*set)(sim::Faults&)) {
    sim::Faults faults;
    set(faults);
    return faults;
}

class FailedDownload : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedDownload, LeavesBothImagesAsTheyWere) {
    const FailureCase& c = GetParam();
    Rig rig(Holding(c.modelCode, c.faults));
    const std::size_t start = rig.Connect(57600);
    const CompactImage compactBefore = rig.compact;
    const ExtendedImage extendedBefore = rig.extended;

    EXPECT_EQ(Download(rig, c.modelCode), c.result);
    // A failed or mismatched download must leave both layouts exactly as they were before the
    // transfer.
    EXPECT_EQ(rig.compact, compactBefore);
    EXPECT_EQ(rig.extended, extendedBefore);
    const auto commands = rig.WrittenTextsSince(start);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "L"), c.requests);
    // However far a transfer gets, "N" is sent only once.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "N"), 1);
}

// Stopping after 3 or 45 blocks leaves the 4th or 46th request unanswered. A corrupt image is read
// in full (41 or 46 requests) before the mismatch is found. Hanging up after 2 blocks stops at the
// 3rd request, and no saved config stops at the 1st.
INSTANTIATE_TEST_SUITE_P(
    Download, FailedDownload,
    ::testing::Values(
        FailureCase{"NoSavedConfig", 1, Fault([](sim::Faults& f) { f.noSavedConfig = true; }),
                    TransferResult::Failed, 1},
        FailureCase{"StopAfterThreeBlocks", 0, Fault([](sim::Faults& f) { f.stopAfterBlocks = 3; }),
                    TransferResult::Failed, 4},
        FailureCase{"StopBeforeTheLastBlock", 3,
                    Fault([](sim::Faults& f) { f.stopAfterBlocks = 45; }), TransferResult::Failed,
                    46},
        FailureCase{"CorruptCompact", 2, Fault([](sim::Faults& f) { f.corruptImage = true; }),
                    TransferResult::ChecksumMismatch, 41},
        FailureCase{"CorruptExtended", 3, Fault([](sim::Faults& f) { f.corruptImage = true; }),
                    TransferResult::ChecksumMismatch, 46},
        FailureCase{"HangUpAfterTwoBlocks", 2,
                    Fault([](sim::Faults& f) { f.hangUpAfterBlocks = 2; }), TransferResult::Failed,
                    3}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Download, CompactImageMarkedExtendedIsAMismatchAndNothingIsSummedPastIt) {
    // Byte 0 with the marker would ask for a sum over 11768 bytes; the checksum word is what a sum
    // over the compact layout with byte 0 masked gives, so only the marker makes it fail.
    CompactImage held = MakeSampleCompactImage(2);
    // 0x42 and 0x02 differ only by the marker bit, so the marked and unmarked images differ only
    // in that bit and their recomputed checksum words.
    held[0] = 0x42;
    UpdateChecksum(held, Layout::Compact);
    sim::Faults empty;
    empty.noSavedConfig = true;
    Rig rig(Holding(protocol::kModelAlder, empty));
    // noSavedConfig leaves the processor with nothing to send, so the rig answers the block
    // requests with this image instead.
    rig.ServeImageOnRequests(Bytes(held.begin(), held.end()));
    rig.Connect(57600);
    const CompactImage compactBefore = rig.compact;
    const ExtendedImage extendedBefore = rig.extended;

    EXPECT_EQ(DownloadCompactImage(rig.port, rig.compact, rig.extended, rig.host, rig.stop),
              TransferResult::ChecksumMismatch);
    EXPECT_EQ(rig.compact, compactBefore);
    EXPECT_EQ(rig.extended, extendedBefore);

    // The same image without the marker is taken as it came.
    held[0] = 0x02;
    UpdateChecksum(held, Layout::Compact);
    // A fresh rig is used so that the first rig's record and stored images do not affect the
    // second run.
    Rig clean(Holding(protocol::kModelAlder, empty));
    clean.ServeImageOnRequests(Bytes(held.begin(), held.end()));
    clean.Connect(57600);
    EXPECT_EQ(
        DownloadCompactImage(clean.port, clean.compact, clean.extended, clean.host, clean.stop),
        TransferResult::Ok);
    EXPECT_EQ(clean.compact, held);
}

}  // namespace
}  // namespace tessera::testing
