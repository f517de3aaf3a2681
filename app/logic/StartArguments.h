#pragma once
// The editor's command line, for every front-end: --help, --version and at most one
// configuration file to load at start.

#include <optional>
#include <string>
#include <vector>

namespace tessera {

struct StartArguments {
    std::optional<std::string> file;  // the file to load, as the system names it
    std::optional<int> exitCode;      // set when the program should end at once
    std::string output;               // for stdout (--help, --version)
    std::string error;                // for stderr, with the usage
};

// When the command line is read: before the window system has taken its own options (only
// --help and --version are answered then, so both work without a display), or after.
enum class StartStage { BeforeWindowSystem, AfterWindowSystem };

// `arguments` as the system passed them, the program first. A file name's bytes reach the load
// unchanged, whatever their encoding; a file: URL names its local file.
StartArguments ParseStartArguments(const std::vector<std::string>& arguments,
                                   StartStage stage = StartStage::AfterWindowSystem);

}  // namespace tessera
