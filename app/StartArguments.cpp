#include "app/StartArguments.h"

#include <QCommandLineParser>
#include <QFile>
#include <QUrl>

#include "common/Messages.h"

namespace tessera::gui {
namespace {

inline constexpr int kExitUsage = 2;

std::string LocalPath(const QString& argument) {
    const QUrl url(argument);
    const QString path = argument.startsWith("file:", Qt::CaseInsensitive) && url.isLocalFile()
                             ? url.toLocalFile()
                             : argument;
    return QFile::encodeName(path).toStdString();
}

}  // namespace

StartArguments ParseStartArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(msg::kWindowCaption);
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument("FILE.cvx", msg::kStartFileHelp, "[FILE.cvx]");
    StartArguments start;
    if (!parser.parse(arguments)) {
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
        start.file = LocalPath(files.constFirst());
    }
    return start;
}

}  // namespace tessera::gui
