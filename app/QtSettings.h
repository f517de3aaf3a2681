#pragma once
// The user's settings in QSettings: ~/.config/tessera/tessera.conf, beside the port aliases.

#include <QThreadPool>
#include <map>
#include <mutex>
#include <string>

#include "platform/SettingsStore.h"

namespace tessera::gui {

class QtSettings final : public SettingsStore {
  public:
    QtSettings();
    // Waits for the texts still being written.
    ~QtSettings() override;
    QtSettings(const QtSettings&) = delete;
    QtSettings& operator=(const QtSettings&) = delete;

    bool ReadBool(const std::string& key, bool fallback) const override;
    void WriteBool(const std::string& key, bool value) override;
    std::string ReadString(const std::string& key, const std::string& fallback) const override;
    // Written on a thread of its own, since QSettings waits for the disk (fsync) and a Load that
    // remembers its folder must not; reads see the new text at once.
    void WriteString(const std::string& key, const std::string& value) override;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> pending_;  // handed to the writer, not yet in QSettings
    QThreadPool writer_;  // declared last: it ends first, while what it uses is still there
};

}  // namespace tessera::gui
