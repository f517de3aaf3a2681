#include "app/InfoOptions.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>

#include "common/Version.h"

namespace tessera::gui {

std::optional<int> AnswerInfoOptions(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "tessera: edits the configuration of Corvane video processors.");
    parser.addPositionalArgument("FILE.cvx", "Configuration file to open at start.", "[FILE.cvx]");
    const QCommandLineOption help({"h", "help"}, "Print this help and exit.");
    const QCommandLineOption version({"v", "version"}, "Print the version and exit.");
    parser.addOptions({help, version});
    // Unknown options are the window system's own (-platform, -style, ...): left to Qt.
    parser.parse(arguments);
    if (parser.isSet(version)) {
        std::printf("tessera %s\n%s\n", kVersion, kLicenceLine);
        return 0;
    }
    if (parser.isSet(help)) {
        // Without an application object Qt cannot name the program in the usage line.
        std::fputs(qPrintable(parser.helpText().replace("<executable_name>", "tessera")), stdout);
        return 0;
    }
    return std::nullopt;
}

}  // namespace tessera::gui
