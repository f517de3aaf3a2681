#pragma once
// The editor's command line: at most one configuration file to load at start.

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace tessera::gui {

struct StartArguments {
    std::optional<std::string> file;  // the file to load, as the system names it
    std::optional<int> exitCode;      // set when the program should end at once
    QString output;                   // for stdout (--help)
    QString error;                    // for stderr, with the usage
};

// `arguments` as the system passed them (argv, once the window system has taken its own), the
// program first. A file name's bytes reach the load unchanged, whatever their encoding; a
// file: URL names its local file.
StartArguments ParseStartArguments(const std::vector<std::string>& arguments);

}  // namespace tessera::gui
