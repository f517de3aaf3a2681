/*
 * Tests SerialPort in virtual time over the simulated Line fixture and two small in-file drivers.
 * A write goes out as one driver write, lasts its line time at 10 bits a byte, and then takes a
 * pacing pause set by the length asked for; a closed or stalled line still pauses. A read waits
 * until its last wanted byte arrives or until count plus 20 ms have passed. Open returns a code
 * for the step that failed, closes any earlier port first, and leaves the port closed on failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tests/sim/LineFixture.h"

namespace tessera::testing {
namespace {

using sim::LineEvent;

// A write length and the pause expected after it. The 18-byte and 256-byte cases share 125 ms, so
// the pause stops growing by 18 bytes.
struct PacingCase {
    std::size_t count;
    std::chrono::milliseconds pause;
};

// Gives test names such as Bytes17, and PrintTo prints the same name in failure messages.
std::string Name(const PacingCase& c) {
    return "Bytes" + std::to_string(c.count);
}

void PrintTo(const PacingCase& c, std::ostream* os) {
    *os << Name(c);
}

class WritePacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(WritePacing, EveryWriteIsOneWriteOnTheLineLastingItsLineTimeThenItsPause) {
    Line line;
    ASSERT_EQ(line.port.Open("COM1", 9600, 0), kOpenOk);
    const Bytes bytes(GetParam().count, 0x55);
    EXPECT_EQ(line.port.Write(bytes), static_cast<int>(bytes.size()));
    EXPECT_EQ(line.backend.Writes(), std::vector<Bytes>{bytes});
    EXPECT_EQ(line.Pauses(), std::vector{GetParam().pause});
    const auto lineTime = protocol::LineTime(9600, bytes.size());
    // The pause event carries the time at which the line time ended, which shows that the pause
    // waits for the bytes to leave.
    ASSERT_EQ(line.backend.Events().size(), 3u);         // open, write, pause
    EXPECT_EQ(line.backend.Events()[2].time, lineTime);  // the pause begins once the bytes left
    // One byte at 9600 baud ends at about 1.04 ms of line time plus 18 ms.
    EXPECT_EQ(line.clock.Now(), lineTime + GetParam().pause);
}

TEST_P(WritePacing, AClosedPortWritesNothingButStillPauses) {
    Line line;
    EXPECT_EQ(line.port.Open("COM9", 9600, 0), kOpenDeviceFailed);
    EXPECT_EQ(line.port.Write(Bytes(GetParam().count, 0x55)), 0);
    EXPECT_TRUE(line.backend.Writes().empty());
    EXPECT_EQ(line.Pauses(), std::vector{GetParam().pause});
    EXPECT_EQ(line.clock.Now(), GetParam().pause);  // nothing went out, so no line time
}

INSTANTIATE_TEST_SUITE_P(Lengths, WritePacing,
                         ::testing::Values(PacingCase{1, 18ms}, PacingCase{2, 25ms},
                                           PacingCase{5, 43ms}, PacingCase{6, 50ms},
                                           PacingCase{17, 118ms}, PacingCase{18, 125ms},
                                           PacingCase{256, 125ms}),
                         [](const auto& param) { return Name(param.param); });

// A driver that takes bytes into its queue and reports them gone at once, as a pty does, or a
// USB adapter whose own FIFO is still sending.
class InstantLine final : public SerialBackend {
  public:
    bool OpenDevice(const std::string&) override { return true; }
    bool SetEventMask() override { return true; }
    bool SetTimeouts(const SerialTimeouts&) override { return true; }
    bool SetLineSettings(const LineSettings&) override { return true; }
    void CloseDevice() override {}
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
        return std::min(bytes.size(), accepts);
    }
    std::size_t Read(std::span<std::uint8_t>) override { return 0; }
    std::size_t BytesWaiting() override { return 0; }
    std::string LastError() const override { return {}; }

    std::size_t accepts = SIZE_MAX;  // bytes the driver takes from a write
};

// An accepted value below count models a driver that takes only part of a write; SIZE_MAX means it
// takes everything.
struct FloorCase {
    int baud;
    std::size_t count;
    std::size_t accepted;
};

std::string Name(const FloorCase& c) {
    // Produces names such as Baud9600Bytes256Taken100, and drops the Taken part when the driver
    // takes everything.
    return "Baud" + std::to_string(c.baud) + "Bytes" + std::to_string(c.count) +
           (c.accepted < c.count ? "Taken" + std::to_string(c.accepted) : std::string());
}

void PrintTo(const FloorCase& c, std::ostream* os) {
    *os << Name(c);
}

class WriteFloor : public ::testing::TestWithParam<FloorCase> {};

TEST_P(WriteFloor, AWriteLastsAtLeastTheLineTimeOfWhatWentOutThenItsPause) {
    const auto [baud, count, accepted] = GetParam();
    VirtualClock clock;
    InstantLine driver;
    driver.accepts = accepted;
    SerialPort port(driver, clock);
    ASSERT_EQ(port.Open("COM1", baud, 0), kOpenOk);
    // The write reports only what the driver took.
    EXPECT_EQ(port.Write(Bytes(count, 0x55)), static_cast<int>(std::min(count, accepted)));
    // 10 bits a byte, never past the write deadline of count + 20 ms; the wait is no pause.
    const auto lineTime =
        std::min<Clock::Duration>(protocol::LineTime(baud, std::min(count, accepted)),
                                  std::chrono::milliseconds{static_cast<long long>(count) + 20});
    // The pause length follows the bytes asked for, not the bytes taken.
    EXPECT_EQ(clock.PauseLengths(), std::vector{protocol::WritePacingPause(count)});
    ASSERT_EQ(clock.Pauses().size(), 1u);
    // For example, 600 bytes at 9600 baud need about 625 ms of line time, past the 620 ms
    // deadline, so the pause starts at 620 ms. When 100 of 256 bytes are taken, they need about
    // 104 ms, which is under 276 ms, so the pause starts at about 104 ms.
    EXPECT_EQ(clock.Pauses()[0].start, lineTime);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, WriteFloor,
    ::testing::Values(FloorCase{9600, 1, SIZE_MAX}, FloorCase{9600, 256, SIZE_MAX},
                      FloorCase{14400, 256, SIZE_MAX}, FloorCase{28800, 256, SIZE_MAX},
                      FloorCase{57600, 256, SIZE_MAX}, FloorCase{57600, 7, SIZE_MAX},
                      FloorCase{9600, 256, 100}, FloorCase{9600, 600, SIZE_MAX}),
    [](const auto& param) { return Name(param.param); });

TEST(SerialPortWrite, ALineThatStallsEndsTheWriteAtItsDeadlineWithTheBytesThatLeft) {
    Line line;
    ASSERT_EQ(line.port.Open("COM1", 57600, 0), kOpenOk);
    // As the write's result below shows, only 100 of the bytes reach the line before it holds.
    line.backend.HoldOutput(100, 1s);
    EXPECT_EQ(line.port.Write(Bytes(256, 0x55)), 100);
    ASSERT_EQ(line.Pauses(), std::vector{125ms});
    // The write gives up at its deadline of 256 + 20 ms, and its 125 ms pause begins then.
    EXPECT_EQ(line.clock.Pauses()[0].start, 276ms);  // 256 + 20 ms
    EXPECT_EQ(line.backend.Events().back().kind, LineEvent::Kind::Pause);
    // The rest was discarded: once the line moves again, only new bytes go out.
    line.clock.AdvanceTo(2s);
    EXPECT_EQ(line.port.Write(Bytes(4, 0x66)), 4);
    // Only the line time of the 4 new bytes passes, then their 37 ms pause, so none of the 156
    // held-back bytes went out after the stall.
    EXPECT_EQ(line.clock.Now(), 2s + 4 * protocol::ByteTime(57600) + 37ms);
}

TEST(SerialPort, WriteByteIsAOneByteWriteWithItsPause) {
    Line line;
    ASSERT_EQ(line.port.Open("COM1", 9600, 0), kOpenOk);
    // WriteByte returns 1 and gets the same 18 ms pause as a one-byte Write.
    EXPECT_EQ(line.port.WriteByte('e'), 1);
    EXPECT_EQ(line.backend.Writes(), std::vector<Bytes>{ToBytes("e")});
    EXPECT_EQ(line.Pauses(), std::vector{18ms});
}

// As the case names show, refusals lists the device, mask, timeouts and line steps. With several
// refused, the expected code is the last refused step's, while a refused device open gives
// kOpenDeviceFailed whatever follows it.
struct OpenCase {
    const char* name;
    sim::OpenRefusals refusals;
    int result;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenResult : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenResult, TheLastFailingStepNamesTheResultAndThePortStaysClosed) {
    Line line;
    line.backend.RefuseOpenSteps(GetParam().refusals);
    EXPECT_EQ(line.port.Open("COM1", 9600, 0), GetParam().result);
    EXPECT_FALSE(line.port.IsOpen());
    EXPECT_FALSE(line.backend.PortOpen());
    const auto before = line.clock.Now();
    std::uint8_t byte = 0;
    EXPECT_EQ(line.port.Read(std::span(&byte, 1)), 0);
    EXPECT_EQ(line.port.BytesWaiting(), 0);
    EXPECT_EQ(line.clock.Now(), before);  // no waiting on a closed port
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OpenResult,
    ::testing::Values(OpenCase{"mask", {false, true, false, false}, kOpenEventMaskFailed},
                      OpenCase{"timeouts", {false, false, true, false}, kOpenTimeoutsFailed},
                      OpenCase{"line", {false, false, false, true}, kOpenLineSettingsFailed},
                      OpenCase{"maskTimeouts", {false, true, true, false}, 2},
                      OpenCase{"maskLine", {false, true, false, true}, 4},
                      OpenCase{"timeoutsLine", {false, false, true, true}, 4},
                      OpenCase{"all", {false, true, true, true}, 4},
                      OpenCase{"device", {true, true, true, true}, kOpenDeviceFailed}),
    [](const ::testing::TestParamInfo<OpenCase>& param) { return std::string(param.param.name); });

TEST(SerialPort, OpenWithoutANameIs16AndUnknownPortIs8) {
    Line line;
    // Each failing open leaves the port closed for the next one: an empty name, a name the fixture
    // does not serve, and a zero baud refused at line settings. The success that follows clears
    // LastOpenError.
    EXPECT_EQ(line.port.Open("", 9600, 0), kOpenNoName);
    EXPECT_EQ(line.port.Open("COM2", 9600, 0), kOpenDeviceFailed);
    EXPECT_FALSE(line.port.LastOpenError().empty());
    EXPECT_EQ(line.port.Open("COM1", 0, 0), kOpenLineSettingsFailed);
    EXPECT_EQ(line.port.Open("COM1", 9600, 0), kOpenOk);
    EXPECT_TRUE(line.port.LastOpenError().empty());
}

TEST(SerialPort, OpeningAgainClosesTheOldPortFirstEvenWhenTheNewOpenFails) {
    Line line;
    ASSERT_EQ(line.port.Open("COM1", 9600, 0), kOpenOk);
    // The old port is closed before COM3 is tried, so the events run open, close, open and no port
    // stays open.
    EXPECT_EQ(line.port.Open("COM3", 57600, 0), kOpenDeviceFailed);
    EXPECT_FALSE(line.backend.PortOpen());
    const auto& events = line.backend.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, LineEvent::Kind::Close);
    EXPECT_EQ(events[2].kind, LineEvent::Kind::Open);
    // and the port can be opened again, at another speed
    EXPECT_EQ(line.port.Open("COM1", 57600, 0), kOpenOk);
    EXPECT_EQ(line.backend.EditorSettings().baudRate, 57600);
}

TEST(SerialPort, ANameLongerThanTenCharactersIsOpenedUnderItsFirstTen) {
    // The fixture serves COM1234567, so the open succeeds only if the 14-character name is cut to
    // its first ten characters.
    Line line({}, "COM1234567");
    EXPECT_EQ(line.port.Open("COM12345678901", 9600, 0), kOpenOk);
    EXPECT_EQ(line.port.PortName(), "COM1234567");
    EXPECT_EQ(line.port.BaudRate(), 9600);
}

TEST(SerialPort, CloseIsHarmlessTwiceAndOnANewPort) {
    Line line;
    // Close on a never-opened port, and a second close, record nothing, which leaves one open and
    // one close.
    line.port.Close();
    ASSERT_EQ(line.port.Open("COM1", 9600, 0), kOpenOk);
    line.port.Close();
    line.port.Close();
    EXPECT_FALSE(line.port.IsOpen());
    EXPECT_EQ(line.backend.Events().back().kind, LineEvent::Kind::Close);
    EXPECT_EQ(line.backend.Events().size(), 2u);  // one open, one close
}

TEST(SerialPortRead, GivesUpAfterCountPlus20MillisecondsWithWhatCame) {
    Line line;
    ASSERT_EQ(line.port.Open("COM1", 9600, 0), kOpenOk);
    Bytes buffer(10);
    EXPECT_EQ(line.port.BytesWaiting(), 0);
    // Nothing arrives, so a 10-byte read waits its full 10 + 20 = 30 ms and returns 0.
    EXPECT_EQ(line.port.Read(buffer), 0);
    EXPECT_EQ(line.clock.Now(), 30ms);
    EXPECT_TRUE(line.Pauses().empty());  // waiting on the line is not a pause

    line.backend.Deliver(ToBytes("abc"));
    // The three bytes do not fill the buffer, so this read also waits out 30 ms and ends at 60 ms.
    EXPECT_EQ(line.port.Read(buffer), 3);
    EXPECT_EQ(line.clock.Now(), 60ms);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3), ToBytes("abc"));
}

TEST(SerialPortRead, ReturnsWhenTheLastWantedByteArrivesAtTheLineRate) {
    Line line;
    ASSERT_EQ(line.port.Open("COM1", 9600, 0), kOpenOk);
    line.backend.Deliver(Bytes(8, 0x11));
    Bytes buffer(5);
    // Eight bytes are on their way, so reading five returns as soon as the fifth lands, well
    // before the deadline.
    EXPECT_EQ(line.port.Read(buffer), 5);
    EXPECT_EQ(line.clock.Now(), 5 * protocol::ByteTime(9600));  // 10 bits per byte
    EXPECT_EQ(line.port.BytesWaiting(), 0);  // the other three are still on their way
    line.clock.AdvanceTo(8 * protocol::ByteTime(9600));
    EXPECT_EQ(line.port.BytesWaiting(), 3);
}

}  // namespace
}  // namespace tessera::testing
