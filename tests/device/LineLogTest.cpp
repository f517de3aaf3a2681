// The line log's decorators in virtual time: what they write for each call, at which time, and
// that the line and the pauses beneath them are exactly what they would be without a log.

#include <gtest/gtest.h>

#include <string>

#include "device/LineLog.h"
#include "tests/sim/LineFixture.h"

namespace tessera::testing {
namespace {

// Keeps every piece the log appends, in order, in one string that the test can search.
struct MemorySink final : LineLogSink {
    void Append(std::string_view more) override { text += more; }
    std::string text;
};

// Members are built in declaration order, so line and sink exist before log, and log exists before
// the two decorators that wrap the line's backend and clock. The port talks only to the
// decorators, so each call it makes is logged.
struct LoggedLine {
    Line line;
    MemorySink sink;
    LineLog log{sink, line.clock};
    LoggingBackend backend{line.backend, log};
    LoggingClock clock{line.clock, log};
    SerialPort port{backend, clock};
};

TEST(LineLog, RecordsOpenBytesPausesRepliesAndCloseAtTheirTimes) {
    LoggedLine logged;
    ASSERT_EQ(logged.port.Open("COM1", protocol::kConnectBaud, protocol::kParityNone), kOpenOk);
    SendCommand(logged.port, protocol::kAccessCode);
    logged.port.WriteByte(protocol::kHandshake);
    EXPECT_EQ(ReadReply(logged.port, protocol::kHandshakeReplyLength), protocol::kOk);
    logged.port.Close();

    const std::string& text = logged.sink.text;
    // rfind from position 0 can only match at the start, so this checks that the column header is
    // the log's first line.
    EXPECT_EQ(text.rfind("# seconds   who     bytes (hex)  \"as text\"\n", 0), 0u) << text;
    // The early entries are matched with their time column, and the later ones by their text
    // alone. The access code's time is 0.001041 s of line time plus the 18 ms pause, which gives
    // 0.019041.
    for (const char* expected : {
             "     0.000000 # open COM1\n",
             "     0.000000 # COM1 at 9600 baud, 8 data bits, parity none, one stop bit\n",
             "     0.000000 editor  4D  \"M\"\n",
             // The pause starts once the byte has left: 10 bits at 9600 baud.
             "     0.001041 # pause 18 ms (lasted 18 ms)\n",
             "     0.019041 editor  37 33 30 35  \"7305\"\n",
             "editor  65  \"e\"\n",
             "unit    4F 6B  \"Ok\"\n",
             "# close COM1\n",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
    }
}

TEST(LineLog, ChangesNeitherTheLineNorThePauses) {
    Line plain;
    plain.OpenUnlocked();
    LoggedLine logged;
    logged.port.Open("COM1", protocol::kConnectBaud, protocol::kParityNone);
    SendCommand(logged.port, protocol::kAccessCode);
    // The same writes, pauses and clock time with and without the log show that the decorators add
    // no bytes and no virtual time.
    EXPECT_EQ(logged.line.backend.Writes(), plain.backend.Writes());
    EXPECT_EQ(logged.line.Pauses(), plain.Pauses());
    EXPECT_EQ(logged.line.clock.Now(), plain.clock.Now());
}

TEST(LineLog, AFailedOpenGivesTheSystemsReason) {
    LoggedLine logged;
    EXPECT_EQ(logged.port.Open("COM9", protocol::kConnectBaud, protocol::kParityNone),
              kOpenDeviceFailed);
    // The expected line is built from the backend's own LastError, so it holds whatever reason the
    // simulated line gives.
    const std::string expected = "# open COM9 failed: " + logged.line.backend.LastError() + "\n";
    EXPECT_NE(logged.sink.text.find(expected), std::string::npos) << logged.sink.text;
}

}  // namespace
}  // namespace tessera::testing
