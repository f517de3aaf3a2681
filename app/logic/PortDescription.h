#pragma once
// Which device a COM port of the connect dialog opens, in two lines for the dialog to show.

#include <optional>
#include <string>
#include <vector>

#include "device/PortNames.h"

namespace tessera {

// `mapping` in words: the device and how COM n reaches it, or that none does and how to make
// one. `aliasPath` is where the user may make COM n lead somewhere (none where the system names
// its ports itself); paths under `home` are written as "~/...".
std::vector<std::string> DescribePortMapping(const PortMapping& mapping,
                                             const std::optional<std::string>& aliasPath,
                                             const std::string& home);

// COM `number` as the system's ports stand now.
std::vector<std::string> DescribeComPort(int number, const std::string& home);

}  // namespace tessera
