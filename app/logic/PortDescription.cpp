/*
 * Turns a port mapping into the lines the connect dialog shows, choosing the wording by the
 * mapping's source: an alias, a device, or none. A path under the home folder is shown with "~" in
 * place of it. DescribeComPort builds the mapping from the serial ports listed now and looks up
 * the alias path for that number.
 */
#include "app/logic/PortDescription.h"

#include "common/FillMessage.h"
#include "common/Messages.h"
#include "platform/PortDiscovery.h"

namespace tessera {
namespace {

// Paths under the home folder as the user writes them.
std::string Tilde(const std::string& path, const std::string& home) {
    // rfind at 0 tests for a prefix. Appending "/" stops home "/home/u" from matching
    // "/home/u2/x". A home of "/" is skipped, since it would shorten every absolute path.
    if (!home.empty() && home != "/" && path.rfind(home + "/", 0) == 0) {
        // Appended rather than "~" + substr: GCC 12 at -O3 misreads that insert as overlapping.
        std::string shown = "~";
        // Copying from home.size() keeps the slash: "/home/u/COM1" becomes "~/COM1".
        shown.append(path, home.size());
        return shown;
    }
    return path;
}

}  // namespace

std::vector<std::string> DescribePortMapping(const PortMapping& mapping,
                                             const std::optional<std::string>& aliasPath,
                                             const std::string& home) {
    switch (mapping.source) {
        case PortSource::Alias:
            // An alias whose target gave no description yields a single line.
            if (mapping.description.empty()) {
                return {FillMessage(msg::kPortAliasUnreadableFormat, Tilde(mapping.path, home))};
            }
            return {FillMessage(msg::kPortDeviceFormat, mapping.description),
                    FillMessage(msg::kPortThroughAliasFormat, Tilde(mapping.path, home))};
        case PortSource::Device:
            // A device reached directly: its path, then its description as the second line as it
            // stands.
            return {FillMessage(msg::kPortDeviceFormat, mapping.path), mapping.description};
        case PortSource::None:
            break;
    }
    // No device: the hint names the alias path where the system offers one, otherwise the adapter
    // hint.
    if (aliasPath) {
        return {msg::kPortNoDevice,
                FillMessage(msg::kPortNoDeviceHintFormat, Tilde(*aliasPath, home))};
    }
    return {msg::kPortNoDevice, msg::kPortNoDeviceAdapterHint};
}

std::vector<std::string> DescribeComPort(int number, const std::string& home) {
    return DescribePortMapping(MapComPort(number, ListSerialPorts()), PortAliasPath(number), home);
}

}  // namespace tessera
