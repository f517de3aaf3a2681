// tessera-cli: the editor's file, import and transfer commands for scripts and terminals.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "common/Version.h"
#include "platform/Arguments.h"

namespace {

int Run(int argc, char** argv) {
    using namespace tessera::cli;
    CLI::App app{"tessera-cli: configuration images of Corvane video processors", "tessera-cli"};
    app.set_version_flag("--version", std::string("tessera-cli ") + tessera::kVersion + "\n" +
                                          tessera::kLicenceLine);
    app.require_subcommand(1);
    Outcome outcome;
    AddFileCommands(app, outcome);
    AddDiffCommand(app, outcome);
    AddImportCommand(app, outcome);
    AddPortCommands(app, outcome);
    AddTransferCommands(app, outcome);
    // UTF-8 whatever the system's code page, so file names reach the commands whole.
    const std::vector<std::string> arguments = tessera::ProgramArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? kExitOk : kExitUsage;
    }
    return outcome.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        // Out of memory and the like: a message and a failure, never an abort.
        std::cerr << "tessera-cli: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "tessera-cli: unexpected failure\n";
    }
    return tessera::cli::kExitFailure;
}
