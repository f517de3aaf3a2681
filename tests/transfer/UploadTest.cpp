/*
 * Tests the compact and extended uploads on a Rig. Each test connects, runs one transfer function,
 * then compares the line trace, the bytes the simulated processor received and the editor's images
 * with what a correct upload gives. UploadLine builds the trace of an upload in which every block
 * goes through, and SentImage rebuilds the sent image from the raw block writes. StoredAfterUpload
 * runs a prepared compact upload on a fresh rig and returns what the processor kept. The cases
 * cover models and speeds, marker bytes, a bad checksum, a missing final Ok, a line that hangs up
 * mid-upload and per-model preparation.
 */
#include <gtest/gtest.h>

#include "common/Bytes.h"
#include "common/Messages.h"
#include "device/Protocol.h"
#include "image/Checksum.h"
#include "image/OutputRecord.h"
#include "image/SampleImage.h"
#include "tests/transfer/TransferRig.h"
#include "transfer/Download.h"
#include "transfer/Upload.h"

namespace tessera::testing {
namespace {

namespace rec = output_record;
using ms = std::chrono::milliseconds;

// The line of an upload in which every block goes out whole: the drain, then per block the
// request with its pacing, the wait, the raw block with its pacing and the pause after it.
Trace UploadLine(std::size_t imageSize) {
    Trace trace = {"p100"};
    // One round per block: n is kMaxBlock except for a shorter tail, so an image of two and a half
    // blocks gives three rounds, the last one half size.
    for (std::size_t at = 0; at < imageSize; at += protocol::kMaxBlock) {
        const std::size_t n = std::min(imageSize - at, protocol::kMaxBlock);
        // The trace expects "L" on its own, then the length command's text after its first
        // character.
        trace.insert(trace.end(),
                     {"> L", "p18", "> " + protocol::BlockLengthCommand(n).substr(1), "p50"});
        // Only the first block has an "n" write between its length and its request.
        if (at == 0) {
            trace.insert(trace.end(), {"> n", "p18"});
        }
        trace.insert(trace.end(),
                     {"> q", "p18", "p40", "> [" + std::to_string(n) + " bytes]", "p125", "p100"});
    }
    return trace;
}

// The raw blocks of the writes from `from` on, joined: what the processor was sent as image.
Bytes SentImage(const Rig& rig, std::size_t from) {
    Bytes sent;
    for (const Bytes& write : rig.WritesSince(from)) {
        // Writes longer than any command are taken as image blocks, which holds only while every
        // block is longer than kLongestCommand.
        if (write.size() > protocol::kLongestCommand) {
            sent.insert(sent.end(), write.begin(), write.end());
        }
    }
    return sent;
}

struct SpeedCase {
    int modelCode;
    int baud;
};

// kModelNames is indexed by model code, so each case's code must be a valid index; the name joins
// it with the baud.
std::string Name(const SpeedCase& c) {
    return std::string(protocol::kModelNames[static_cast<std::size_t>(c.modelCode)]) +
           std::to_string(c.baud);
}

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << Name(c);
}

class WholeUpload : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(WholeUpload, SendsEveryBlockAfterItsRequestAndLeavesTheWindowsImagesAlone) {
    const auto [modelCode, baud] = GetParam();
    Rig rig(Holding(modelCode));
    rig.compact[0] = 0x45;  // marked, as after loading an extended file
    UpdateChecksum(rig.compact, Layout::Compact);
    const CompactImage compactBefore = rig.compact;
    const ExtendedImage extendedBefore = rig.extended;
    const std::size_t start = rig.Connect(baud);

    // The extended model goes through UploadExtendedImage and any other through
    // PrepareCompactUpload, which adjusts the image for the model.
    const bool extended = modelCode == protocol::kExtendedModelCode;
    const TransferResult result =
        extended ? UploadExtendedImage(rig.port, rig.extended, rig.host, rig.stop)
                 : PrepareCompactUpload(rig.port, rig.compact, modelCode, rig.host, rig.stop);
    ASSERT_EQ(result, TransferResult::Ok);

    // The last block's write lasts until it is through, so the "Ok" is there at the first look.
    EXPECT_EQ(rig.TraceSince(start), UploadLine(extended ? kExtendedSize : kCompactSize));
    Bytes expected = extended ? Bytes(extendedBefore.begin(), extendedBefore.end())
                              : Bytes(compactBefore.begin(), compactBefore.end());
    // Only byte 0's low nibble goes out, so the marked 0x45 arrives as 0x05.
    expected[0] &= kLowNibbleMask;
    EXPECT_EQ(SentImage(rig, start), expected);
    EXPECT_EQ(rig.processor.LastUpload(), expected);
    // Neither stripping the marker nor preparing for the model may touch the window's images.
    EXPECT_EQ(rig.compact, compactBefore);
    EXPECT_EQ(rig.extended, extendedBefore);
    // A single transfer that succeeds writes nothing to the status line or a message box.
    EXPECT_TRUE(rig.host.events.empty());
}

INSTANTIATE_TEST_SUITE_P(Upload, WholeUpload,
                         ::testing::Values(SpeedCase{2, 9600}, SpeedCase{2, 57600},
                                           SpeedCase{3, 9600}, SpeedCase{3, 57600}),
                         [](const auto& param) { return Name(param.param); });

TEST(Upload, ExtendedImageIsCheckedAndSentWithoutItsMarker) {
    Rig rig(Holding(protocol::kExtendedModelCode));
    rig.extended[0] = 0x43;
    UpdateChecksum(rig.extended, Layout::Extended);
    const ExtendedImage before = rig.extended;
    const std::size_t start = rig.Connect(14400);

    ASSERT_EQ(UploadExtendedImage(rig.port, rig.extended, rig.host, rig.stop), TransferResult::Ok);
    // The marker 0x43 is stripped to 0x03 while the window's image keeps it.
    EXPECT_EQ(SentImage(rig, start)[0], 0x03);
    EXPECT_EQ(rig.extended, before);
}

TEST(Upload, AWrongChecksumShowsTheStopBoxAndSendsNothing) {
    for (const int modelCode : {protocol::kModelCedar, protocol::kExtendedModelCode}) {
        SCOPED_TRACE(modelCode);
        Rig rig(Holding(modelCode));
        // Each image gets one flipped bit in its stored checksum, so whichever upload runs finds a
        // mismatch.
        rig.compact[kCompact.checksum] ^= 1;
        rig.extended[kExtended.checksum + 1] ^= 0x80;
        const std::size_t start = rig.Connect(57600);

        const TransferResult result =
            modelCode == protocol::kExtendedModelCode
                ? UploadExtendedImage(rig.port, rig.extended, rig.host, rig.stop)
                : UploadCompactImage(rig.port, rig.compact, rig.host, rig.stop);
        EXPECT_EQ(result, TransferResult::Failed);
        // The stop box is the only thing on the trace, so not one byte was written.
        EXPECT_EQ(rig.TraceSince(start), Trace{std::string("stop: ") + msg::kUploadCorrupt});
        EXPECT_FALSE(rig.processor.LastUpload().has_value());
    }
}

TEST(Upload, CompactCheckIgnoresTheMarker) {
    // The stored word is the sum with byte 0 masked; byte 0 itself carries the marker.
    Rig rig(Holding(protocol::kModelBirch));
    rig.compact[0] = 0x47;
    UpdateChecksum(rig.compact, Layout::Compact);
    const std::size_t start = rig.Connect(57600);

    ASSERT_EQ(UploadCompactImage(rig.port, rig.compact, rig.host, rig.stop), TransferResult::Ok);
    // The compact upload strips the marker from byte 0 just as the extended one does.
    EXPECT_EQ(SentImage(rig, start)[0], 0x07);
}

TEST(Upload, WaitsFiveTimesForTheFinalOkAndSucceedsWithoutIt) {
    sim::Faults faults;
    faults.noFinalOk = true;
    Rig rig(Holding(protocol::kExtendedModelCode, faults));
    const std::size_t start = rig.Connect(57600);

    ASSERT_EQ(UploadExtendedImage(rig.port, rig.extended, rig.host, rig.stop), TransferResult::Ok);
    // Five waits find no reply, and the upload still returns Ok.
    Trace wait;
    for (int attempt = 0; attempt < 5; ++attempt) {
        wait.insert(wait.end(), 8, "p40");  // a ReadReply of 2 that finds nothing
        wait.push_back("p100");             // after every attempt, the fifth included
    }
    Trace expected = UploadLine(kExtendedSize);
    expected.insert(expected.end(), wait.begin(), wait.end());
    EXPECT_EQ(rig.TraceSince(start), expected);
}

TEST(Upload, AShortBlockEndsTheUploadWithCommErrorAndTenHandshakes) {
    sim::Faults faults;
    faults.hangUpAfterBlocks = 3;
    Rig rig(Holding(protocol::kModelCedar, faults));
    const std::size_t start = rig.Connect(57600);

    EXPECT_EQ(
        PrepareCompactUpload(rig.port, rig.compact, protocol::kModelCedar, rig.host, rig.stop),
        TransferResult::Failed);
    // Three whole blocks go through, and the fourth is a 256-byte block (length text 000100) that
    // the hung-up line does not take, after which the status shows the comm error.
    Trace expected = UploadLine(3 * protocol::kMaxBlock);
    expected.insert(expected.end(),
                    {"> L", "p18", "> 000100", "p50", "> q", "p18", "p40", "> [256 bytes]", "p125",
                     std::string("status: ") + msg::kStatusCommError});
    // Ten "e" writes, each followed by an 18 ms pause, then end the upload.
    expected = Repeated(expected, {"> e", "p18"}, 10);
    EXPECT_EQ(rig.TraceSince(start), expected);
    // The log must hold a 256-byte write of which no byte got through, the short block that ended
    // the upload.
    const auto& events = rig.sim.Events();
    const auto shortBlock = std::find_if(events.begin(), events.end(), [](const sim::LineEvent& e) {
        return e.kind == sim::LineEvent::Kind::Write && e.bytes.size() == 256 && e.written == 0;
    });
    EXPECT_NE(shortBlock, events.end());
}

// What the processor stores after a compact upload prepared for `modelCode`.
Bytes StoredAfterUpload(int modelCode, const CompactImage& window) {
    // A fresh rig per model; the window's image must come back unchanged, and an empty result
    // means the processor stored nothing.
    Rig rig(Holding(modelCode));
    rig.compact = window;
    rig.Connect(57600);
    EXPECT_EQ(PrepareCompactUpload(rig.port, rig.compact, modelCode, rig.host, rig.stop),
              TransferResult::Ok);
    EXPECT_EQ(rig.compact, window);
    return rig.processor.LastUpload().value_or(Bytes{});
}

TEST(Upload, CompactImageIsPreparedForTheModelOnTheWayOut) {
    CompactImage window = MakeSampleCompactImage(9);
    const std::size_t a0 = kCompact.outputA(0);
    const std::size_t b0 = kCompact.outputB(0);
    const std::size_t a1 = kCompact.outputA(1);
    writeU16le(window, a0 + rec::kActiveLines, 1080);
    writeU16le(window, a1 + rec::kActiveLines, 720);
    writeU32le(window, a1 + rec::kPixelClock, 148500000);
    writeU16le(window, a1 + rec::kTotalPixels, 2200);
    writeU16le(window, a1 + rec::kActivePixels, 1280);
    writeU16le(window, b0 + rec::kActiveLines, 600);
    writeU32le(window, b0 + rec::kPixelClock, 108000001);
    window[kCompact.checksum] ^= 0xFF;  // a wrong stored word goes out corrected

    // Alder gets both the fixed bytes 52..55 and the output rewrites, with A1 rescaled and A0 and
    // B0 replaced as in the preparation tests.
    const Bytes alder = StoredAfterUpload(protocol::kModelAlder, window);
    ASSERT_EQ(alder.size(), kCompactSize);
    EXPECT_EQ(Bytes(alder.begin() + 52, alder.begin() + 56), (Bytes{0, 0, 2, 2}));
    EXPECT_EQ(readU16le(alder, a0 + rec::kActiveLines), 480);
    EXPECT_EQ(readU16le(alder, a0 + rec::kActivePixels), 2880);
    EXPECT_EQ(readU32le(alder, a0 + rec::kPixelClock), 108000000u);
    EXPECT_EQ(readU16le(alder, a1 + rec::kTotalPixels), 1600);
    EXPECT_EQ(readU16le(alder, a1 + rec::kActivePixels), 930);
    EXPECT_EQ(readU32le(alder, a1 + rec::kPixelClock), 108000000u);
    EXPECT_EQ(readU16le(alder, b0 + rec::kActivePixels), 720);
    EXPECT_EQ(readU32le(alder, b0 + rec::kPixelClock), 27000000u);
    EXPECT_EQ(readU16le(alder, b0 + rec::kWord32), 20800);
    // The checksum is worked out after preparation, so even the corrupted stored word arrives
    // matching.
    EXPECT_TRUE(ChecksumMatches(alder, Layout::Compact));

    const Bytes birch = StoredAfterUpload(protocol::kModelBirch, window);
    ASSERT_EQ(birch.size(), kCompactSize);
    EXPECT_EQ(Bytes(birch.begin() + 52, birch.begin() + 56), (Bytes{0, 0, 2, 2}));
    EXPECT_TRUE(
        std::equal(birch.begin() + 56, birch.begin() + kCompact.checksum, window.begin() + 56));
    EXPECT_TRUE(ChecksumMatches(birch, Layout::Compact));

    const Bytes cedar = StoredAfterUpload(protocol::kModelCedar, window);
    ASSERT_EQ(cedar.size(), kCompactSize);
    // Cedar keeps every byte except the stored checksum word, which is sent corrected.
    EXPECT_TRUE(std::equal(cedar.begin(), cedar.begin() + kCompact.checksum, window.begin()));
    EXPECT_TRUE(ChecksumMatches(cedar, Layout::Compact));
    EXPECT_TRUE(std::equal(cedar.begin() + kCompact.checksum + 2, cedar.end(),
                           window.begin() + kCompact.checksum + 2));
}

}  // namespace
}  // namespace tessera::testing
