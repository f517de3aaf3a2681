#pragma once
// The operating system's side of COM port names: the alias folder and the serial devices present.

#include <optional>
#include <string>

#include "device/PortNames.h"

namespace tessera {

// $TESSERA_PORTS_DIR when it is set and not empty; else $XDG_CONFIG_HOME/tessera/ports, or
// ~/.config/tessera/ports when XDG_CONFIG_HOME is unset. (Windows: a note that there is none.)
std::string PortAliasFolder();

// Where the user may make "COMn" lead to a device of their choice; none where the system names its
// ports itself.
std::optional<std::string> PortAliasPath(int number);

// How "COMn" finds its device here, in words for a help text.
std::string PortMappingRule();

// The line that heads a listing of the ports: where their names come from.
std::string PortListingHeading();

// The ports present. On POSIX: aliases COMn in the alias folder, USB adapters in
// /dev/serial/by-id, and the /dev/ttyS* whose UART the kernel found. On Windows: the system's
// COMn names, as aliases of the devices they stand for.
PortListing ListSerialPorts();

// Why an alias leads to no device when it is not a readable link: what it is instead.
std::string AliasProblem(const std::string& aliasPath);

// The device path to open for "COMn"; empty with `error` set when there is none.
std::string ResolvePortName(const std::string& portName, std::string& error);

}  // namespace tessera
