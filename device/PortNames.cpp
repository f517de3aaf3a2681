/*
 * Decides which path a COMn name stands for. MapComPort looks first for an alias with that number,
 * then counts through SerialDevicesInOrder, which puts USB adapters sorted by path before UARTs
 * sorted by trailing number. ComPortNumber and ComPortName convert between names and numbers.
 */
#include "device/PortNames.h"

#include <algorithm>
#include <cctype>

namespace tessera {
namespace {

constexpr std::string_view kPrefix = "COM";

// "/dev/ttyS10" sorts after "/dev/ttyS9": by the trailing number, then by the whole text.
bool UartBefore(const SerialDevice& a, const SerialDevice& b) {
    const auto number = [](const std::string& path) {
        std::size_t end = path.size();
        std::size_t start = end;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(path[start - 1])) != 0) {
            --start;
        }
        // A path with no trailing digits, or more than nine, counts as -1 and sorts first; nine
        // digits at most keep stoi inside int.
        return start == end || end - start > 9 ? -1 : std::stoi(path.substr(start));
    };
    const int na = number(a.path);
    const int nb = number(b.path);
    // Equal numbers fall back to the whole path, so paths with the same number still get a fixed
    // order.
    return na != nb ? na < nb : a.path < b.path;
}

}  // namespace

std::string ComPortName(int number) {
    return std::string(kPrefix) + std::to_string(number);
}

std::optional<int> ComPortNumber(std::string_view portName) {
    // Six digits at most keep the number inside int; a name that is just "COM", or has 0 right
    // after it, is refused.
    if (portName.size() <= kPrefix.size() || portName.size() > kPrefix.size() + 6 ||
        portName.substr(0, kPrefix.size()) != kPrefix || portName[kPrefix.size()] == '0') {
        return std::nullopt;
    }
    int number = 0;
    for (const char c : portName.substr(kPrefix.size())) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

std::vector<SerialDevice> SerialDevicesInOrder(const PortListing& listing) {
    std::vector<SerialDevice> usb = listing.usbAdapters;
    std::sort(usb.begin(), usb.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.path < b.path; });
    std::vector<SerialDevice> uarts = listing.uarts;
    std::sort(uarts.begin(), uarts.end(), UartBefore);
    usb.insert(usb.end(), uarts.begin(), uarts.end());
    return usb;
}

PortMapping MapComPort(int number, const PortListing& listing) {
    PortMapping mapping;
    mapping.number = number;
    // The first alias with the number wins over any device.
    for (const PortAlias& alias : listing.aliases) {
        if (alias.number == number) {
            mapping.source = PortSource::Alias;
            mapping.path = alias.path;
            mapping.description = alias.target;
            return mapping;
        }
    }
    const std::vector<SerialDevice> devices = SerialDevicesInOrder(listing);
    // Numbers count from 1: with two USB adapters and one UART, COM3 is the UART; a number past
    // the list leaves source None and an empty path.
    if (number >= 1 && static_cast<std::size_t>(number) <= devices.size()) {
        const SerialDevice& device = devices[static_cast<std::size_t>(number - 1)];
        mapping.source = PortSource::Device;
        mapping.path = device.path;
        mapping.description = device.description;
    }
    return mapping;
}

}  // namespace tessera
