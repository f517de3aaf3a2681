#pragma once
// The editor's command line: at most one configuration file to load at start.

#include <QStringList>
#include <optional>
#include <string>

namespace tessera::gui {

struct StartArguments {
    std::optional<std::string> file;  // the file to load, as the system names it
    std::optional<int> exitCode;      // set when the program should end at once
    QString output;                   // for stdout (--help)
    QString error;                    // for stderr, with the usage
};

// `arguments` as QCoreApplication::arguments() gives them, the program first. A file:// URL
// names its local file.
StartArguments ParseStartArguments(const QStringList& arguments);

}  // namespace tessera::gui
