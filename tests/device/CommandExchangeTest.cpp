/*
 * Checks the byte traffic and timing of the serial exchange helpers against a simulated line whose
 * clock moves only when the code pauses or the test advances it. ReadReply checks the receive
 * queue, pausing 40 ms between checks and at most eight times, and returns as soon as the asked
 * length has arrived. SendCommand writes a command's first character, pauses 18 ms, then writes
 * the rest in one go with a pause that grows with its length. DrainInput pauses 100 ms once and
 * then reads the queue empty in blocks of 80. Each test then reads back the recorded writes, reads
 * and pauses.
 */
#include <gtest/gtest.h>

#include "tests/sim/LineFixture.h"

namespace tessera::testing {
namespace {

using sim::LineEvent;

class Exchange : public ::testing::Test {
  protected:
    // Every Exchange test starts on a port opened at 9600; the third argument is passed as is.
    void SetUp() override { ASSERT_EQ(line.port.Open("COM1", 9600, 0), kOpenOk); }

    // Puts bytes in the receive queue and lets them all arrive before the test starts its clock.
    void Waiting(const Bytes& bytes) {
        line.backend.Deliver(bytes);
        // At the rate given below, 60 bytes in 62.5 ms, one second lets 960 bytes arrive, more
        // than any test queues. `start` marks the clock after that advance.
        line.clock.AdvanceTo(line.clock.Now() + std::chrono::seconds{1});
        start = line.clock.Now();
    }

    Line line;
    // Stays zero in tests that never call Waiting, so there Now() equals the time the helpers
    // spent.
    Clock::Duration start{0};
};

TEST_F(Exchange, ReadReplyReturnsAtOnceWhenTheWholeReplyIsWaiting) {
    Waiting(ToBytes("Ok"));
    EXPECT_EQ(ReadReply(line.port, 2), "Ok");
    EXPECT_TRUE(line.Pauses().empty());
    EXPECT_EQ(line.clock.Now(), start);
}

TEST_F(Exchange, ReadReplyOfAShortReplyReadsItAfterEightPauses) {
    Waiting(ToBytes("Ok"));
    EXPECT_EQ(ReadReply(line.port, 20), "Ok");
    // "Ok" is shorter than the 20 bytes asked for, so every check falls short and the reply is
    // returned only after the last of the eight pauses.
    EXPECT_EQ(line.Pauses(), std::vector<std::chrono::milliseconds>(8, 40ms));
    EXPECT_EQ(line.clock.Now(), start + 320ms);
}

TEST_F(Exchange, ReadReplyOnSilenceIsEmptyAfter320Milliseconds) {
    EXPECT_EQ(ReadReply(line.port, 20), "");
    EXPECT_EQ(line.clock.Now(), 320ms);
    EXPECT_EQ(line.Pauses().size(), 8u);
}

TEST_F(Exchange, ReadReplyLeavesBytesBeyondItsLengthQueued) {
    Bytes thirty;
    for (int i = 0; i < 30; ++i) {
        // The letters run A to Z and then A to D.
        thirty.push_back(static_cast<std::uint8_t>('A' + i % 26));
    }
    Waiting(thirty);
    EXPECT_EQ(ReadReply(line.port, 20), std::string(thirty.begin(), thirty.begin() + 20));
    EXPECT_TRUE(line.Pauses().empty());
    // The ten bytes past the asked 20 stay queued for the next read.
    EXPECT_EQ(line.port.BytesWaiting(), 10);
    EXPECT_EQ(ReadReply(line.port, 10), std::string(thirty.begin() + 20, thirty.end()));
}

TEST_F(Exchange, ReadReplyTakesOnlyWhatArrivedByTheLastCheck) {
    // A reply still arriving while the editor checks: each check sees a little more.
    line.backend.Deliver(Bytes(100, 'x'));
    const std::string reply = ReadReply(line.port, 60);
    EXPECT_EQ(reply.size(), 60u);
    // 60 bytes at 9600 need 62.5 ms: the checks at 0 and 40 ms fall short, the one at 80 does not.
    EXPECT_EQ(line.Pauses(), (std::vector{40ms, 40ms}));
}

TEST_F(Exchange, OkCountsOnlyAsExactlyTheTwoCharacters) {
    for (const char* reply : {"Ok\r\n", "Okk", "O"}) {
        Waiting(ToBytes(reply));
        // Replies are kept exactly as received, so a trailing CR LF, an extra letter or a lone
        // letter never compare equal to the bare "Ok".
        EXPECT_NE(ReadReply(line.port, 20), protocol::kOk) << reply;
    }
    Waiting(Bytes{'O', 'k', 0, 'x'});
    const std::string withZero = ReadReply(line.port, 20);
    EXPECT_EQ(withZero.size(), 4u);  // a zero byte does not end the reply
    EXPECT_NE(withZero, protocol::kOk);
}

struct CommandCase {
    const char* text;  // also the case's name: every command is letters and digits
    std::vector<const char*> writes;
    std::vector<std::chrono::milliseconds> pauses;
};

// Lets gtest print a case as its command text.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.text;
}

class SendCommandWrites : public Exchange, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SendCommandWrites, FirstCharacterAloneThenTheRestInOneWrite) {
    SendCommand(line.port, GetParam().text);
    std::vector<Bytes> expected;
    for (const char* write : GetParam().writes) {
        expected.push_back(ToBytes(write));
    }
    EXPECT_EQ(line.backend.Writes(), expected);
    EXPECT_EQ(line.Pauses(), GetParam().pauses);
}

INSTANTIATE_TEST_SUITE_P(Commands, SendCommandWrites,
                         ::testing::Values(CommandCase{"I", {"I"}, {18ms}},
                                           CommandCase{"X05", {"X", "05"}, {18ms, 25ms}},
                                           CommandCase{"M7305", {"M", "7305"}, {18ms, 37ms}},
                                           CommandCase{"L000100", {"L", "000100"}, {18ms, 50ms}},
                                           CommandCase{"B057600", {"B", "057600"}, {18ms, 50ms}}),
                         [](const auto& param) { return std::string(param.param.text); });

TEST_F(Exchange, SendCommandOnAClosedPortWritesNothingButPauses) {
    line.port.Close();
    SendCommand(line.port, "X05");
    EXPECT_TRUE(line.backend.Writes().empty());
    // The pauses are taken even on a closed port, so the timing does not depend on whether the
    // bytes went out.
    EXPECT_EQ(line.Pauses(), (std::vector{18ms, 25ms}));
}

TEST_F(Exchange, DrainInputPausesOnceThenReadsEightyAtATimeUntilEmpty) {
    Waiting(Bytes(200, 0x42));
    DrainInput(line.port);
    EXPECT_EQ(line.Pauses(), std::vector{100ms});
    std::vector<std::size_t> reads;
    for (const LineEvent& event : line.backend.Events()) {
        if (event.kind == LineEvent::Kind::Read) {
            // Each read got every byte it asked for, so 200 bytes go out as 80, 80 and 40.
            EXPECT_EQ(event.asked, event.bytes.size());
            reads.push_back(event.asked);
        }
    }
    EXPECT_EQ(reads, (std::vector<std::size_t>{80, 80, 40}));
    EXPECT_EQ(line.port.BytesWaiting(), 0);
    EXPECT_EQ(line.clock.Now(), start + 100ms);
}

TEST_F(Exchange, DrainInputOnAClosedPortOnlyPauses) {
    line.port.Close();
    DrainInput(line.port);
    EXPECT_EQ(line.Pauses(), std::vector{100ms});
}

TEST(ExchangeWithProcessor, TheHandshakeOkIsReadAfterTheFullWait) {
    Line line;
    line.OpenUnlocked();
    // The steps before the handshake are done by hand, and their pauses are cleared so that only
    // the wait for the reply is counted.
    line.clock.Sleep(protocol::kAccessCodePause);
    DrainInput(line.port);
    line.port.WriteByte(protocol::kHandshake);
    line.clock.ClearPauses();
    const auto before = line.clock.Now();
    EXPECT_EQ(ReadReply(line.port, protocol::kHandshakeReplyLength), "Ok");
    // The full eight checks are used, just as for any reply shorter than the length asked for.
    EXPECT_EQ(line.clock.Now() - before, 320ms);
}

}  // namespace
}  // namespace tessera::testing
