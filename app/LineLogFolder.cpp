/*
 * Finds the folder for transfer line logs, opens a new time-stamped log there after pruning older
 * ones, and stores in QSettings whether logs are kept at all. OpenLineLogFile builds on
 * LineLogFolder; a failure comes back in the target's error, and its path is set once the name is
 * chosen.
 */
#include "app/LineLogFolder.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>

#include "platform/LineLogFile.h"

namespace tessera::gui {
namespace {

constexpr int kLogsKept = 10;
// ~/.config/tessera/tessera.conf, beside the port aliases.
constexpr const char* kSettingsScope = "tessera";
constexpr const char* kKeepLineLogKey = "transfers/keepLineLog";

}  // namespace

std::string LineLogFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require.
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
        state = QDir::homePath() + "/.local/state";
    }
    return (state + "/tessera").toStdString();
}

LineLogTarget OpenLineLogFile(const std::string& what) {
    const QString folder = QString::fromStdString(LineLogFolder());
    LineLogTarget target;
    if (!QDir().mkpath(folder)) {
        target.error = folder.toStdString() + ": the folder cannot be made";
        return target;
    }
    // Names sort by time, so the oldest come first.
    const QDir dir(folder);
    const QStringList old = dir.entryList({"line-*.log"}, QDir::Files, QDir::Name);
    // Leaves nine old logs, so the new one makes ten: with 12 old, i runs 0 to 2 and removes the
    // three oldest; with nine or fewer, none goes.
    for (qsizetype i = 0; i + kLogsKept - 1 < old.size(); ++i) {
        QFile::remove(dir.filePath(old[i]));
    }
    // Milliseconds keep two transfers in one second apart, and the fixed-width stamp sorts by name
    // in time order.
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz");
    const QString path =
        dir.filePath("line-" + stamp + "-" + QString::fromStdString(what) + ".log");
    auto file = std::make_unique<LineLogFile>();
    target.path = path.toStdString();
    if (std::string error = file->Open(target.path); !error.empty()) {
        target.error = target.path + ": " + error;
        return target;
    }
    target.sink = std::move(file);
    return target;
}

bool KeepLineLogSetting() {
    // A key never written reads as false: logs are not kept.
    return QSettings(kSettingsScope, kSettingsScope).value(kKeepLineLogKey, false).toBool();
}

void SetKeepLineLogSetting(bool keep) {
    QSettings(kSettingsScope, kSettingsScope).setValue(kKeepLineLogKey, keep);
}

}  // namespace tessera::gui
