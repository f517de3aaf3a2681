// Which failure of a line is the cause beneath a transfer's message: the first real one, never a
// read that only ran out of time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/FailureWatch.h"

namespace tessera {
namespace {

// A line whose every call goes as the test scripts it.
class ScriptedLine final : public SerialBackend {
  public:
    bool OpenDevice(const std::string&) override { return opens; }
    bool SetEventMask() override { return true; }
    bool SetTimeouts(const SerialTimeouts&) override { return true; }
    bool SetLineSettings(const LineSettings&) override { return settings; }
    void CloseDevice() override {}
    // A write reports at most `accepts` bytes taken: SIZE_MAX lets every byte through, 0 takes
    // none, and 3 against 4 bytes gives the short write that the expected cause describes as "3 of
    // 4 bytes sent".
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
        return std::min(bytes.size(), accepts);
    }
    // beforeRead runs inside the read, so a case can change the line's health or error while the
    // read is under way.
    std::size_t Read(std::span<std::uint8_t> buffer) override {
        if (beforeRead) {
            beforeRead();
        }
        return buffer.size() / 2;  // every read ends at its deadline with half
    }
    std::size_t BytesWaiting() override { return 0; }
    std::string LastError() const override { return error; }
    LineHealth Health() const override { return health; }

    // The defaults make a healthy line: the open and the settings succeed, writes are taken whole,
    // there is no error text and health is Working, so each case changes only what it needs.
    bool opens = true;
    bool settings = true;
    std::size_t accepts = SIZE_MAX;
    std::function<void()> beforeRead;
    std::string error;
    LineHealth health = LineHealth::Working;
};

// One scripted run. Its name labels failures through SCOPED_TRACE, run drives the line and the
// watch, and cause is the expected cause line, which is empty when nothing really failed.
struct WatchCase {
    const char* name;
    std::function<void(ScriptedLine&, FailureWatch&)> run;
    std::string cause;
};

TEST(FailureWatch, TheFirstRealFailureIsTheCause) {
    std::uint8_t buffer[8] = {};
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    // The cases with two failures check the order rule: the earlier failure stays the cause even
    // when the later one looks worse.
    const WatchCase cases[] = {
        {"reads that end at their deadline",
         [&](ScriptedLine&, FailureWatch& watch) {
             watch.OpenDevice("COM1");
             watch.Read(buffer);
             watch.Read(buffer);
         },
         ""},
        {"a port that will not open",
         [&](ScriptedLine& line, FailureWatch& watch) {
             line.opens = false;
             line.error = "/dev/ttyUSB0: Permission denied. Join the dialout group.";
             watch.OpenDevice("COM3");
         },
         "Cause: COM3 could not be opened: /dev/ttyUSB0: Permission denied. Join the dialout "
         "group."},
        {"a speed the driver refuses",
         [&](ScriptedLine& line, FailureWatch& watch) {
             watch.OpenDevice("COM2");
             line.settings = false;
             line.error = "SetCommState: The parameter is incorrect";
             // A refused line setting is reported as the port opened earlier, COM2 here, failing
             // to open, followed by the line's own error text.
             watch.SetLineSettings({14400, 0});
         },
         "Cause: COM2 could not be opened: SetCommState: The parameter is incorrect."},
        {"a device that went, then the writes that could not reach it",
         [&](ScriptedLine& line, FailureWatch& watch) {
             watch.OpenDevice("COM1");
             // Health turns Gone during the read. The write that then takes no bytes follows from
             // that, so the cause stays the vanished device.
             line.beforeRead = [&line] { line.health = LineHealth::Gone; };
             watch.Read(buffer);
             line.accepts = 0;
             watch.Write(bytes);
         },
         "Cause: the serial device is gone (unplugged, or its other end closed)."},
        {"a read the system failed",
         [&](ScriptedLine& line, FailureWatch& watch) {
             watch.OpenDevice("COM1");
             line.beforeRead = [&line] {
                 line.health = LineHealth::Failed;
                 line.error = "ReadFile: The I/O operation has been aborted";
             };
             watch.Read(buffer);
         },
         "Cause: the serial line failed: ReadFile: The I/O operation has been aborted."},
        {"a write that ran out of time, then a device that went",
         [&](ScriptedLine& line, FailureWatch& watch) {
             watch.OpenDevice("COM1");
             // Taking 3 of the 4 bytes makes a write that ran out of time. The later Gone comes
             // second and does not replace it.
             line.accepts = 3;
             watch.Write(bytes);
             line.health = LineHealth::Gone;
             watch.Read(buffer);
         },
         "Cause: a write to the line ran out of time with 3 of 4 bytes sent."},
    };
    // Each case gets a fresh line and watch, so no failure carries over from the case before.
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine line;
        FailureWatch watch(line);
        c.run(line, watch);
        EXPECT_EQ(watch.CauseLine(), c.cause);
        const std::string message = "Failed to upload configuration to Alder";
        // WithCause puts the cause on its own line after the message, and leaves the message
        // unchanged when there is no cause.
        EXPECT_EQ(watch.WithCause(message), c.cause.empty() ? message : message + "\n" + c.cause);
    }
}

}  // namespace
}  // namespace tessera
