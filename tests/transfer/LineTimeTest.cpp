// A write lasts until its bytes have left, so the line keeps its quiet times and a whole
// transaction takes exactly the protocol's timeline, at every offered speed, in virtual time.

#include <gtest/gtest.h>

#include <string_view>

#include "common/Messages.h"
#include "device/Protocol.h"
#include "tests/transfer/TransferRig.h"

namespace tessera::testing {
namespace {

using Duration = Clock::Duration;
using std::chrono::milliseconds;
namespace proto = protocol;

std::string SpeedName(const ::testing::TestParamInfo<int>& param) {
    return "Baud" + std::to_string(param.param);
}

// A command as SendCommand puts it on the line: each write's line time, then its pacing.
Duration Send(int baud, std::string_view text) {
    const auto write = [baud](std::size_t n) -> Duration {
        return proto::LineTime(baud, n) + proto::WritePacingPause(n);
    };
    return write(1) + (text.size() > 1 ? write(text.size() - 1) : Duration::zero());
}

// Connect, change speed and identify. The processor answers each command as its last byte
// arrives; only the two handshakes of 20 wait out their 8 x 40 ms, every other reply is
// complete at the first look.
Duration LinkTimeline(int baud) {
    const int first = proto::kConnectBaud;
    Duration t = proto::kDrainPause + Send(first, proto::kAccessCode) + proto::kAccessCodePause +
                 proto::kDrainPause + Send(first, "e") + proto::kReplyPollPause * 8;
    t += Send(first, proto::SpeedChangeCommand(baud)) + proto::kReopenPause;
    t += Send(baud, "e") * proto::kSpeedCheckBytes + proto::kDrainPause + Send(baud, "e") +
         proto::kReplyPollPause * 8;
    return t + Send(baud, "I");
}

// The blocks of an image: each request, the pause before the data, then for an upload the block's
// line time with its pacing and pause; for a download whatever of the block's line time (from
// the moment "Q" has arrived) the editor's own pacing has not already covered.
Duration BlocksTimeline(int baud, TransferDirection direction, std::size_t imageSize) {
    const bool upload = direction == TransferDirection::Upload;
    Duration t = proto::kDrainPause;
    for (std::size_t at = 0; at < imageSize; at += proto::kMaxBlock) {
        const std::size_t n = std::min(imageSize - at, proto::kMaxBlock);
        t += Send(baud, proto::BlockLengthCommand(n));
        if (at == 0) {
            t += Send(baud, std::string(1, upload ? proto::kUploadFirst : proto::kDownloadFirst));
        }
        t += Send(baud, std::string(1, upload ? proto::kUploadNext : proto::kDownloadNext)) +
             proto::kBlockRequestPause;
        const Duration data = proto::LineTime(baud, n);
        t += upload ? data + proto::WritePacingPause(n) + proto::kUploadBlockPause
                    : std::max(Duration::zero(),
                               data - proto::WritePacingPause(1) - proto::kBlockRequestPause);
    }
    return t;
}

Duration TransactionTimeline(int baud, TransferDirection direction, std::size_t imageSize) {
    const Duration end = direction == TransferDirection::Upload ? Send(baud, proto::kEndAndShutDown)
                                                                : Send(baud, "X");
    return LinkTimeline(baud) + BlocksTimeline(baud, direction, imageSize) + end +
           proto::kLinkEndPause;
}

class EverySpeed : public ::testing::TestWithParam<int> {};

TEST_P(EverySpeed, AWholeTransactionTakesExactlyTheProtocolsTimeline) {
    const int baud = GetParam();
    for (const TransferDirection direction :
         {TransferDirection::Download, TransferDirection::Upload}) {
        SCOPED_TRACE(direction == TransferDirection::Download ? "download" : "upload");
        Rig rig(Holding(proto::kModelCedar));
        ASSERT_EQ(rig.Run(direction, baud), TransactionResult::Ok);
        EXPECT_EQ(rig.clock.Now(), TransactionTimeline(baud, direction, kCompactSize));
    }
}

TEST_P(EverySpeed, TheLineIsQuietForThePacingAndBlockPausesAfterEveryUploadBlock) {
    const int baud = GetParam();
    Rig rig(Holding(proto::kModelDamson));
    ASSERT_EQ(rig.Run(TransferDirection::Upload, baud), TransactionResult::Ok);

    // From the last byte of each block to the first bit of whatever the editor sends next.
    const auto& events = rig.sim.Events();
    const Duration least = proto::WritePacingPause(proto::kMaxBlock) + proto::kUploadBlockPause;
    int blocks = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const sim::LineEvent& block = events[i];
        if (block.kind != sim::LineEvent::Kind::Write || block.bytes.size() <= 7) {
            continue;
        }
        ++blocks;
        ASSERT_EQ(block.written, block.bytes.size());
        const Duration lastByte = block.time + proto::LineTime(baud, block.written);
        const auto next = std::find_if(
            events.begin() + static_cast<std::ptrdiff_t>(i) + 1, events.end(),
            [](const sim::LineEvent& e) { return e.kind == sim::LineEvent::Kind::Write; });
        ASSERT_NE(next, events.end());
        EXPECT_GE(next->time - lastByte, least) << "after block " << blocks;
    }
    EXPECT_EQ(blocks, 46);
}

TEST_P(EverySpeed, ABlockThatCannotLeaveBeforeItsDeadlineIsACommError) {
    const int baud = GetParam();
    Rig rig(Holding(proto::kModelCedar));
    // The third block stops after 100 bytes for long enough to miss its 276 ms deadline.
    int blocks = 0;
    rig.line.beforeWrite = [&](std::span<const std::uint8_t> bytes) {
        if (bytes.size() == proto::kMaxBlock && ++blocks == 3) {
            rig.sim.HoldOutput(100, milliseconds{300});
        }
    };
    EXPECT_EQ(rig.Run(TransferDirection::Upload, baud), TransactionResult::Failed);

    const auto& events = rig.sim.Events();
    const auto shortBlock = std::find_if(events.begin(), events.end(), [](const auto& e) {
        return e.kind == sim::LineEvent::Kind::Write && e.written != e.bytes.size();
    });
    ASSERT_NE(shortBlock, events.end());
    EXPECT_EQ(shortBlock->written, 100u);
    // It gave up at its deadline, then paced as any block.
    const auto pacing = std::next(shortBlock);
    ASSERT_EQ(pacing->kind, sim::LineEvent::Kind::Pause);
    EXPECT_EQ(pacing->time - shortBlock->time, milliseconds{256 + 20});
    EXPECT_EQ(pacing->length, milliseconds{125});

    // Then the comm error, and ten e that reach the line once it moves again.
    const Trace trace = rig.TraceSince(static_cast<std::size_t>(pacing - events.begin()));
    const Trace expected = Repeated({"p125", std::string("status: ") + msg::kStatusCommError},
                                    {"> e", "p18"}, proto::kCommErrorHandshakes);
    ASSERT_GE(trace.size(), expected.size());
    EXPECT_EQ(Trace(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    const auto handshakes = std::count_if(pacing, events.end(), [](const auto& e) {
        return e.kind == sim::LineEvent::Kind::Write && e.bytes == Bytes{'e'} && e.written == 1;
    });
    EXPECT_EQ(handshakes, proto::kCommErrorHandshakes);
    EXPECT_EQ(rig.host.LastStatus(), msg::kStatusUploadFailed);
    EXPECT_FALSE(rig.processor.LastUpload().has_value());
}

INSTANTIATE_TEST_SUITE_P(LineTime, EverySpeed, ::testing::ValuesIn(proto::kOfferedBauds),
                         SpeedName);

}  // namespace
}  // namespace tessera::testing
