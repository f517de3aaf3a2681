// The user's stop, asked for in each phase of a transaction: it is honoured at the next command or
// block boundary with X at the speed the processor listens at, so the processor leaves
// configuration mode and the next transaction connects as usual.

#include <gtest/gtest.h>

#include "common/Messages.h"
#include "device/Protocol.h"
#include "tests/transfer/TransferRig.h"

namespace tessera::testing {
namespace {

namespace proto = protocol;

constexpr int kBaud = 28800;

// Stops before the `occurrence`-th write of `before` (its text, or "[n]" for a raw block of n).
struct StopCase {
    std::string name;
    TransferDirection direction;
    std::string before;
    int occurrence;
    Trace tail;  // from that write to the end
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Written(std::span<const std::uint8_t> bytes) {
    return bytes.size() > proto::kLongestCommand ? "[" + std::to_string(bytes.size()) + "]"
                                                 : std::string(bytes.begin(), bytes.end());
}

// X, its pacing, the pause and the close, then the status of a stopped transaction.
Trace Ended(Trace head) {
    return Joined(std::move(head), {"> X", "p18", "p100", "close",
                                    std::string("status: ") + msg::kStatusTransferStopped});
}

std::vector<StopCase> EveryPhase() {
    const std::string connecting = std::string("status: ") + msg::kStatusConnecting;
    const std::string settingSpeed = std::string("status: ") + msg::kStatusSettingSpeed;
    const std::string checking = std::string("status: ") + msg::kStatusCheckingFirmware;
    const std::string identity = "status: Status: Cedar SW Rev:122204 Serial:16\n";
    std::vector<StopCase> cases;
    for (const TransferDirection direction :
         {TransferDirection::Download, TransferDirection::Upload}) {
        const bool down = direction == TransferDirection::Download;
        const std::string prefix = down ? "Download" : "Upload";
        const std::string starting =
            std::string("status: ") + (down ? msg::kStatusDownloadStart : msg::kStatusUploadStart);
        const std::string block = down ? "Q" : "[256]";
        // A download's block is in once its read returns; an upload's once its pauses have run.
        const Trace afterBlock =
            down ? Trace{"> Q", "p18", "p40"} : Trace{"> [256 bytes]", "p125", "p100"};
        const Trace lastBlock = down ? afterBlock : Trace{"> [136 bytes]", "p125", "p100"};
        // Asked while the access code waits: X goes out at 9600 instead of the handshake.
        cases.push_back({prefix + "Handshake", direction, "7305", 1,
                         Ended({"> 7305", "p37", connecting, "p1000"})});
        // Asked as the speed changes: X waits until the port is open at the new speed.
        cases.push_back({prefix + "SpeedChange", direction, "B", 1,
                         Ended({"> B", "p18", "> 028800", "p50", settingSpeed, "close", "p200",
                                "open 28800"})});
        cases.push_back({prefix + "Identity", direction, "I", 1,
                         Ended({checking, "> I", "p18", identity, starting, "p100"})});
        cases.push_back({prefix + "FirstBlock", direction, block, 1, Ended(afterBlock)});
        cases.push_back({prefix + "MiddleBlock", direction, block, 20, Ended(afterBlock)});
        // The last block is in: a download keeps nothing of it, an upload waits for no "Ok".
        cases.push_back({prefix + (down ? "LastBlock" : "FinalOkWait"), direction,
                         down ? "Q" : "[136]", down ? 41 : 1, Ended(lastBlock)});
    }
    return cases;
}

class StopInEveryPhase : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopInEveryPhase, EndsTheLinkWithXAtTheSpeedInForceAndLeavesTheProcessorFree) {
    const StopCase& c = GetParam();
    Rig rig(Holding(proto::kModelCedar));
    const CompactImage compactBefore = rig.compact;
    const ExtendedImage extendedBefore = rig.extended;
    const Bytes heldBefore = rig.processor.Image();
    int seen = 0;
    std::size_t mark = 0;
    rig.line.beforeWrite = [&](std::span<const std::uint8_t> bytes) {
        if (Written(bytes) == c.before && ++seen == c.occurrence) {
            mark = rig.Mark();
            rig.stop.Request();
        }
    };

    EXPECT_EQ(rig.Run(c.direction, kBaud), TransactionResult::Stopped);

    ASSERT_GE(seen, c.occurrence) << "the phase was never reached";
    EXPECT_EQ(rig.TraceSince(mark), c.tail);
    EXPECT_TRUE(rig.host.Messages().empty());
    EXPECT_FALSE(rig.sim.PortOpen());
    EXPECT_EQ(rig.compact, compactBefore);
    EXPECT_EQ(rig.extended, extendedBefore);
    // The processor heard X and ended the link: back at 9600, locked, nothing stored.
    EXPECT_FALSE(rig.processor.InConfigurationMode());
    EXPECT_EQ(rig.processor.Baud(), proto::kConnectBaud);
    EXPECT_EQ(rig.processor.ShutDowns(), 0);
    EXPECT_EQ(rig.processor.Image(), heldBefore);

    // So the next transaction connects at once and completes.
    rig.line.beforeWrite = nullptr;
    const StopToken none;
    EXPECT_EQ(DeviceTransaction({rig.line, rig.clock, rig.host, rig.compact, rig.extended, none},
                                "COM1", kBaud, c.direction),
              TransactionResult::Ok);
}

INSTANTIATE_TEST_SUITE_P(Transaction, StopInEveryPhase, ::testing::ValuesIn(EveryPhase()),
                         [](const auto& test) { return test.param.name; });

TEST(StopInEveryPhase, AStopAskedBeforeTheStartSendsNothing) {
    Rig rig(Holding(proto::kModelCedar));
    rig.stop.Request();
    EXPECT_EQ(rig.Run(TransferDirection::Download, kBaud), TransactionResult::Stopped);
    EXPECT_TRUE(rig.sim.Events().empty());
    EXPECT_EQ(rig.host.LastStatus(), msg::kStatusTransferStopped);
}

}  // namespace
}  // namespace tessera::testing
