/*
 * Finds serial ports on POSIX systems and maps COMn names to device paths. The alias folder comes
 * from environment variables. ListSerialPorts gathers three kinds of entries from it,
 * /dev/serial/by-id and /sys/class/tty, and ResolvePortName hands that listing to MapComPort to
 * pick the device for a port number. AliasProblem explains through lstat why an alias entry leads
 * nowhere.
 */
#include "platform/PortDiscovery.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/Messages.h"
#include "platform/posix/SaveTarget.h"

namespace tessera {
namespace fs = std::filesystem;
namespace {

constexpr const char* kByIdFolder = "/dev/serial/by-id";
constexpr const char* kTtyClassFolder = "/sys/class/tty";

// Names of the kernel's UART types (include/uapi/linux/serial_core.h), the common ones.
const char* UartName(int type) {
    // Numbers outside these cases give the plain word "UART".
    switch (type) {
        case 1:
            return "8250";
        case 2:
            return "16450";
        case 3:
            return "16550";
        case 4:
            return "16550A";
        case 5:
            return "Cirrus";
        case 6:
            return "ST16650";
        case 7:
            return "ST16650V2";
        case 8:
            return "16750";
        case 9:
            return "Startech";
        case 10:
            return "16C950";
        case 11:
            return "16654";
        case 12:
            return "16850";
        default:
            return "UART";
    }
}

// Returns the link's text as stored, not resolved further, so a relative target stays relative; an
// entry that is not a link, or cannot be read, gives an empty string.
std::string LinkTarget(const fs::path& path) {
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    return error ? std::string() : target.string();
}

// Calls `visit` for every entry of `folder`; a missing or unreadable folder has none.
template <typename Visit>
void ForEachEntry(const fs::path& folder, Visit visit) {
    // Errors land in the error_code instead of throwing, so a failure stops the loop quietly and
    // keeps the entries already visited.
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        visit(it->path());
    }
}

}  // namespace

// TESSERA_PORTS_DIR is taken even when relative, unlike XDG_CONFIG_HOME, which is ignored unless
// it starts with '/'. With HOME unset the result is the relative path .config/tessera/ports.
std::string PortAliasFolder() {
    // A folder of its own for a session (scripts/start.sh), leaving the user's settings where
    // they are.
    const char* chosen = std::getenv("TESSERA_PORTS_DIR");
    if (chosen != nullptr && chosen[0] != '\0') {
        return chosen;
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return (fs::path(config) / "tessera" / "ports").string();
    }
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr ? home : "") / ".config" / "tessera" / "ports").string();
}

// Always has a value here: the alias folder joined with the name ComPortName gives for the number.
std::optional<std::string> PortAliasPath(int number) {
    return (fs::path(PortAliasFolder()) / ComPortName(number)).string();
}

std::string PortMappingRule() {
    return "an alias in the port-alias folder, else the n-th serial device present";
}

std::string PortListingHeading() {
    return "Port aliases: " + PortAliasFolder();
}

PortListing ListSerialPorts() {
    PortListing listing;
    // Only entries whose names ComPortNumber accepts count as aliases; each keeps its link text,
    // which is empty when it is not a readable link.
    ForEachEntry(PortAliasFolder(), [&listing](const fs::path& path) {
        if (const auto number = ComPortNumber(path.filename().string())) {
            listing.aliases.push_back({*number, path.string(), LinkTarget(path)});
        }
    });
    ForEachEntry(kByIdFolder, [&listing](const fs::path& path) {
        std::error_code error;
        // weakly_canonical follows the by-id link to the device node; when that fails, the adapter
        // is still listed, only without the device in brackets.
        const fs::path device = fs::weakly_canonical(path, error);
        listing.usbAdapters.push_back(
            {path.string(), "USB adapter " + path.filename().string() +
                                (error ? std::string() : " (" + device.string() + ")")});
    });
    ForEachEntry(kTtyClassFolder, [&listing](const fs::path& path) {
        const std::string name = path.filename().string();
        // rfind at position 0 is a prefix test: only names beginning with ttyS are considered.
        if (name.rfind("ttyS", 0) != 0) {
            return;
        }
        std::ifstream typeFile(path / "type");
        int type = 0;
        // Type 0: the kernel found no UART behind this port name.
        if (typeFile >> type && type != 0) {
            listing.uarts.push_back(
                {"/dev/" + name, std::string("built-in serial port (") + UartName(type) + ")"});
        }
    });
    return listing;
}

// lstat looks at the alias itself, not its target. For a link, read_symlink is called again only
// for its error text, which is added to the unreadable-link message; anything else is named by its
// kind from KindOf.
std::string AliasProblem(const std::string& aliasPath) {
    struct stat info {};
    if (::lstat(aliasPath.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    if (S_ISLNK(info.st_mode)) {
        std::error_code error;
        (void)fs::read_symlink(aliasPath, error);
        return std::string(msg::kAliasUnreadableLink) + (error ? ": " + error.message() : "");
    }
    return std::string(KindOf(info.st_mode)) + msg::kAliasNotALink;
}

// Failure comes back through `error` with an empty path; a name not of the form COMn is refused
// before any listing is built. Otherwise the full listing is gathered and MapComPort chooses, with
// PortSource::None meaning neither an alias nor a device fits the number.
std::string ResolvePortName(const std::string& portName, std::string& error) {
    const auto number = ComPortNumber(portName);
    if (!number) {
        error = "not a port name of the form COMn";  // the caller names the port
        return {};
    }
    const PortMapping mapping = MapComPort(*number, ListSerialPorts());
    if (mapping.source == PortSource::None) {
        error = "no such port (no alias " + portName + " in " + PortAliasFolder() +
                " and no serial device for it)";
        return {};
    }
    return mapping.path;
}

}  // namespace tessera
