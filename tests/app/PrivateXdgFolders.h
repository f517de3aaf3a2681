#pragma once
// Settings, port aliases, state and caches of a Qt test in folders of its own, so the test never
// reads or writes the user's.

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace tessera::test {

class PrivateXdgFolders {
  public:
    // Call before the first window or setting is made.
    bool Take() {
        if (!root_.isValid()) {
            return false;
        }
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = root_.filePath(QString::fromLatin1(name).toLower());
            if (!QDir().mkpath(folder)) {
                return false;
            }
            qputenv(name, folder.toUtf8());
        }
        qunsetenv("TESSERA_PORTS_DIR");  // it would take precedence over the config folder
        return true;
    }
    QString ConfigHome() const { return root_.filePath("xdg_config_home"); }
    QString StateHome() const { return root_.filePath("xdg_state_home"); }

  private:
    QTemporaryDir root_;
};

}  // namespace tessera::test
