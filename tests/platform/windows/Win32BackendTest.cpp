// The Win32 serial line where no processor is needed: port names and a port that is not there.
// The line itself is tested end to end under Wine by scripts/test-windows.sh.

#include <gtest/gtest.h>

#include "device/SerialPort.h"
#include "platform/RealClock.h"
#include "platform/windows/Win32Backend.h"

namespace tessera {
namespace {

TEST(Win32BackendTest, OpensComPortsInTheDeviceNamespace) {
    EXPECT_EQ(DeviceNameOf("COM3"), "\\\\.\\COM3");
    EXPECT_EQ(DeviceNameOf("COM12"), "\\\\.\\COM12");  // only this form opens COM10 and up
    EXPECT_EQ(DeviceNameOf("\\\\.\\COM4"), "\\\\.\\COM4");
}

TEST(Win32BackendTest, APortThatIsNotThereFailsToOpenWithTheSystemsReason) {
    Win32Backend backend;
    EXPECT_FALSE(backend.OpenDevice("COM249"));
    EXPECT_NE(backend.LastError().find("COM249"), std::string::npos) << backend.LastError();
    EXPECT_NE(backend.LastError().find("tessera-cli ports"), std::string::npos)
        << backend.LastError();
    // Nothing open: no call reaches the system, and nothing is reported.
    std::uint8_t byte = 0;
    EXPECT_EQ(backend.Read({&byte, 1}), 0U);
    EXPECT_EQ(backend.BytesWaiting(), 0U);

    RealClock clock;
    SerialPort port(backend, clock);
    EXPECT_EQ(port.Open("COM249", 57600, 0), 8);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.LastOpenError().empty());
}

}  // namespace
}  // namespace tessera
