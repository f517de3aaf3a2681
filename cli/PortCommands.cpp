// ports: which device each COM port name of the connect dialog opens.

#include <iomanip>
#include <iostream>

#include "cli/Commands.h"
#include "device/PortNames.h"
#include "platform/PortDiscovery.h"

namespace tessera::cli {
namespace {

void Ports() {
    const PortListing listing = ListSerialPorts();
    std::cout << "Port aliases: " << PortAliasFolder() << '\n';
    for (int number = 1; number <= kListedComPorts; ++number) {
        const PortMapping mapping = MapComPort(number, listing);
        std::cout << std::left << std::setw(6) << ComPortName(number);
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
}

}  // namespace

void AddPortCommands(CLI::App& app, Outcome& outcome) {
    auto* ports = app.add_subcommand(
        "ports",
        "Show the device each of COM1..COM16 opens: an alias in the port-alias folder, "
        "else the n-th serial device present");
    ports->callback([&outcome] {
        Ports();
        outcome.exitCode = kExitOk;
    });
}

}  // namespace tessera::cli
