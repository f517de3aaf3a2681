// ports: which device each COM port name of the connect dialog opens.

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <vector>

#include "cli/Commands.h"
#include "cli/StandardOutput.h"
#include "device/PortNames.h"
#include "platform/PortDiscovery.h"

namespace tessera::cli {
namespace {

// The COM name is left-aligned in 6 columns; std::left stays set on std::cout afterwards. An alias
// without a description shows AliasProblem of its path instead. A number with no source prints
// "(no device)".
void PrintMapping(const PortMapping& mapping) {
    std::cout << std::left << std::setw(6) << ComPortName(mapping.number);
    switch (mapping.source) {
        case PortSource::Alias:
            if (mapping.description.empty()) {
                std::cout << mapping.path << "  (" << AliasProblem(mapping.path) << ")\n";
            } else {
                std::cout << mapping.path << " -> " << mapping.description << '\n';
            }
            break;
        case PortSource::Device:
            std::cout << mapping.path << "  " << mapping.description << '\n';
            break;
        case PortSource::None:
            std::cout << "(no device)\n";
            break;
    }
}

void Ports() {
    const PortListing listing = ListSerialPorts();
    std::cout << PortListingHeading() << '\n';
    // COM1 up to kListedComPorts are each printed, whether or not a device is there.
    for (int number = 1; number <= kListedComPorts; ++number) {
        PrintMapping(MapComPort(number, listing));
    }
    // Higher names open with --port, though the connect dialog does not offer them.
    std::vector<int> higher;
    // Aliases above the listed range are sorted and deduplicated, so two aliases with one number
    // print a single line.
    for (const PortAlias& alias : listing.aliases) {
        if (alias.number > kListedComPorts) {
            higher.push_back(alias.number);
        }
    }
    std::sort(higher.begin(), higher.end());
    higher.erase(std::unique(higher.begin(), higher.end()), higher.end());
    for (const int number : higher) {
        PrintMapping(MapComPort(number, listing));
    }
}

}  // namespace

void AddPortCommands(CLI::App& app, Outcome& outcome) {
    auto* ports = app.add_subcommand(
        "ports", "Show the device each of COM1..COM16 opens (and any higher COMn present): " +
                     PortMappingRule());
    // The exit code comes only from whether stdout could be written.
    ports->callback([&outcome] {
        Ports();
        outcome.exitCode = FinishStandardOutput() ? kExitOk : kExitFailure;
    });
}

}  // namespace tessera::cli
