#include "platform/PortDiscovery.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "device/PortNames.h"
#include "platform/windows/Win32Backend.h"
#include "platform/windows/WinText.h"

namespace tessera {
namespace {

// What the system's name "COMn" stands for (\Device\Serial0, a USB driver's device, ...);
// nothing when there is no such port.
std::string DeviceBehind(int number) {
    const std::wstring name = Widen(ComPortName(number));
    std::wstring target(1024, L'\0');
    const DWORD length =
        ::QueryDosDeviceW(name.c_str(), target.data(), static_cast<DWORD>(target.size()));
    if (length == 0) {
        return {};
    }
    target.resize(::wcsnlen(target.c_str(), length));  // the first of a list of targets
    return Narrow(target);
}

// Every name the system has of the form COMn: the ports present, whatever their number.
std::vector<int> ComPortsPresent() {
    std::wstring names(16 * 1024, L'\0');
    for (;;) {
        const DWORD length =
            ::QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
        if (length != 0) {
            names.resize(length);
            break;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() >= 1024 * 1024) {
            return {};
        }
        names.resize(names.size() * 2);
    }
    std::vector<int> numbers;
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = std::min(names.find(L'\0', start), names.size());
        if (const auto number = ComPortNumber(Narrow(names.substr(start, end - start)))) {
            numbers.push_back(*number);
        }
        start = end + 1;
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

}  // namespace

std::string PortAliasFolder() {
    return "none: Windows names its COM ports itself (Device Manager shows them)";
}

std::optional<std::string> PortAliasPath(int number) {
    (void)number;
    return std::nullopt;
}

std::string PortMappingRule() {
    return "the port of that name that Windows has (Device Manager lists them)";
}

std::string PortListingHeading() {
    return "COM ports as Windows names them, and the device each stands for:";
}

// The ports present, as the system names them, COM10 and up included.
PortListing ListSerialPorts() {
    PortListing listing;
    for (const int number : ComPortsPresent()) {
        std::string device = DeviceBehind(number);
        if (!device.empty()) {
            listing.aliases.push_back(
                {number, DeviceNameOf(ComPortName(number)), std::move(device)});
        }
    }
    return listing;
}

std::string AliasProblem(const std::string& /*aliasPath*/) {
    return "not present";
}

std::string ResolvePortName(const std::string& portName, std::string& error) {
    if (portName.empty()) {
        error = "no port name given";
        return {};
    }
    return DeviceNameOf(portName);
}

}  // namespace tessera
