/*
 * Checks how COM names become port paths. ComPortNumber accepts only upper-case COM followed by a
 * positive number of at most six digits, with no leading zero, sign or space. MapComPort numbers
 * USB adapters first, in path order, and then UARTs by their number. An alias holds its own number
 * without moving the rest.
 */
#include <gtest/gtest.h>

#include "device/PortNames.h"

namespace tessera {
namespace {

TEST(ComPortNumber, OnlyComFollowedByAPlainNumber) {
    EXPECT_EQ(ComPortNumber("COM1"), 1);
    EXPECT_EQ(ComPortNumber("COM16"), 16);
    EXPECT_EQ(ComPortNumber("COM123456"), 123456);
    for (const char* name : {"", "COM", "COM0", "COM01", "com1", "COM-1", "COM1a", "COM 1",
                             "/dev/ttyS0", "COM1234567"}) {
        EXPECT_FALSE(ComPortNumber(name).has_value()) << name;
    }
}

PortListing Listing() {
    PortListing listing;
    listing.usbAdapters = {{"/dev/serial/by-id/usb-Zeta-port0", "Zeta"},
                           {"/dev/serial/by-id/usb-Acme-port0", "Acme"}};
    // The UARTs are listed out of order. The expected order ttyS2, ttyS9, ttyS10 is numeric,
    // whereas text order would put ttyS10 first.
    listing.uarts = {{"/dev/ttyS10", "16550A"}, {"/dev/ttyS2", "16550A"}, {"/dev/ttyS9", "8250"}};
    return listing;
}

TEST(MapComPort, CountsUsbAdaptersByNameThenUartsByNumber) {
    const PortListing listing = Listing();
    const char* expected[] = {"/dev/serial/by-id/usb-Acme-port0",
                              "/dev/serial/by-id/usb-Zeta-port0", "/dev/ttyS2", "/dev/ttyS9",
                              "/dev/ttyS10"};
    for (int n = 1; n <= 5; ++n) {
        const PortMapping mapping = MapComPort(n, listing);
        EXPECT_EQ(mapping.source, PortSource::Device);
        EXPECT_EQ(mapping.path, expected[n - 1]) << "COM" << n;
    }
    // Past the last port, or at 0, nothing maps and the path is empty.
    EXPECT_EQ(MapComPort(6, listing).source, PortSource::None);
    EXPECT_TRUE(MapComPort(6, listing).path.empty());
    EXPECT_EQ(MapComPort(0, listing).source, PortSource::None);
}

TEST(MapComPort, AnAliasWinsOverTheDeviceCountWithoutShiftingTheOthers) {
    PortListing listing = Listing();
    listing.aliases = {{2, "/home/u/.config/tessera/ports/COM2", "/dev/pts/4"},
                       {9, "/home/u/.config/tessera/ports/COM9", ""}};
    const PortMapping com2 = MapComPort(2, listing);
    EXPECT_EQ(com2.source, PortSource::Alias);
    EXPECT_EQ(com2.path, "/home/u/.config/tessera/ports/COM2");
    EXPECT_EQ(com2.description, "/dev/pts/4");
    // COM3 is still the third device, even though COM2 is an alias.
    EXPECT_EQ(MapComPort(3, listing).path, "/dev/ttyS2");
    EXPECT_EQ(MapComPort(9, listing).source, PortSource::Alias);  // even when it leads nowhere
}

}  // namespace
}  // namespace tessera
