#include "platform/PortDiscovery.h"

#include <windows.h>

#include "platform/windows/Win32Backend.h"
#include "platform/windows/WinText.h"

namespace tessera {
namespace {

// What the system's name "COMn" stands for (\Device\Serial0, a USB driver's device, ...);
// nothing when there is no such port.
std::string DeviceBehind(int number) {
    const std::wstring name = L"COM" + std::to_wstring(number);
    std::wstring target(1024, L'\0');
    const DWORD length =
        ::QueryDosDeviceW(name.c_str(), target.data(), static_cast<DWORD>(target.size()));
    if (length == 0) {
        return {};
    }
    target.resize(::wcsnlen(target.c_str(), length));  // the first of a list of targets
    return Narrow(target);
}

}  // namespace

std::string PortAliasFolder() {
    return "none: Windows names its COM ports itself (Device Manager shows them)";
}

// The ports present, as the system names them; the first kListedComPorts are what the user meets.
PortListing ListSerialPorts() {
    PortListing listing;
    for (int number = 1; number <= kListedComPorts; ++number) {
        std::string device = DeviceBehind(number);
        if (!device.empty()) {
            listing.aliases.push_back(
                {number, DeviceNameOf("COM" + std::to_string(number)), std::move(device)});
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
