#pragma once
// Which device stands behind "COMn": an alias the user made, else the n-th serial device present.
// Pure: the caller lists the folders, this decides.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

inline constexpr int kListedComPorts = 16;  // COM1..COM16, as the connect dialog offers
inline constexpr int kDefaultComPort = 1;   // a transfer is offered COM1 first

// "COM7" -> 7. Nothing for any other name, for COM0 and for numbers with leading zeros or signs.
std::optional<int> ComPortNumber(std::string_view portName);

// 7 -> "COM7": "COM" and the number without a space.
std::string ComPortName(int number);

struct PortAlias {
    int number = 0;      // n of the alias file COMn
    std::string path;    // the alias file itself
    std::string target;  // where it points; empty when it cannot be read
};

struct SerialDevice {
    std::string path;         // what is opened: /dev/serial/by-id/... or /dev/ttyS3
    std::string description;  // what it is, for the user
};

// What the system shows, already listed: aliases, then USB adapters and UARTs with hardware.
struct PortListing {
    std::vector<PortAlias> aliases;
    std::vector<SerialDevice> usbAdapters;  // /dev/serial/by-id/*, any order
    std::vector<SerialDevice> uarts;        // /dev/ttyS* whose UART type is known, any order
};

enum class PortSource { Alias, Device, None };

struct PortMapping {
    int number = 0;
    PortSource source = PortSource::None;
    std::string path;         // what Open uses; empty for None
    std::string description;  // alias target, or the device's description
};

// Devices in the order COMn counts them: USB adapters by name, then UARTs by number.
std::vector<SerialDevice> SerialDevicesInOrder(const PortListing& listing);

PortMapping MapComPort(int number, const PortListing& listing);

}  // namespace tessera
