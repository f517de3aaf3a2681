#include "app/StartArguments.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include "common/Messages.h"

namespace tessera::gui {
namespace {

inline constexpr int kExitUsage = 2;

// A file: URL's local file, its percent-encoded bytes decoded as they are; any other argument
// is the file's name itself.
std::string LocalPath(const std::string& argument) {
    if (argument.size() < 5 ||
        QByteArray::fromStdString(argument.substr(0, 5)).toLower() != "file:") {
        return argument;
    }
    const QUrl url(QString::fromUtf8(argument));
    if (!url.isLocalFile()) {
        return argument;
    }
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!url.host().isEmpty()) {
        path.prepend("//" + url.host().toUtf8());  // as QUrl::toLocalFile names a share
    }
    return path.toStdString();
}

// The arguments the parser takes for files, as the system gave them: all but the program and
// the "--" that ends the options. Only meaningful once the parser accepted every option.
std::vector<std::string> RawFiles(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
        }
    }
    return files;
}

}  // namespace

StartArguments ParseStartArguments(const std::vector<std::string>& arguments) {
    QStringList decoded;
    for (const std::string& argument : arguments) {
        decoded << QString::fromLocal8Bit(argument);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(msg::kWindowCaption);
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument("FILE.cvx", msg::kStartFileHelp, "[FILE.cvx]");
    StartArguments start;
    if (!parser.parse(decoded)) {
        start.error = parser.errorText() + '\n' + msg::kStartUsage + '\n';
        start.exitCode = kExitUsage;
        return start;
    }
    if (parser.isSet(help)) {
        start.output = parser.helpText();
        start.exitCode = 0;
        return start;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        start.error = QString(msg::kStartOneFileOnly) + '\n' + msg::kStartUsage + '\n';
        start.exitCode = kExitUsage;
        return start;
    }
    if (!files.isEmpty()) {
        // The decoded text may have lost bytes (a name that is not UTF-8): the system's own.
        const std::vector<std::string> raw = RawFiles(arguments);
        start.file = raw.size() == 1 && QString::fromLocal8Bit(raw.front()) == files.constFirst()
                         ? LocalPath(raw.front())
                         : LocalPath(QFile::encodeName(files.constFirst()).toStdString());
    }
    return start;
}

}  // namespace tessera::gui
