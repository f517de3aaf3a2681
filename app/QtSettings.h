#pragma once
// The user's settings in QSettings: ~/.config/tessera/tessera.conf, beside the port aliases.

#include <string>

#include "platform/SettingsStore.h"

namespace tessera::gui {

// Values are written on a thread of its own, since QSettings waits for the disk (fsync) and a
// click that remembers something must not. Until a value is on disk, every QtSettings of the
// process reads it from what is on its way, so a window made meanwhile sees it too.
class QtSettings final : public SettingsStore {
  public:
    QtSettings() = default;
    // Waits for the values still being written.
    ~QtSettings() override;
    QtSettings(const QtSettings&) = delete;
    QtSettings& operator=(const QtSettings&) = delete;

    bool ReadBool(const std::string& key, bool fallback) const override;
    void WriteBool(const std::string& key, bool value) override;
    std::string ReadString(const std::string& key, const std::string& fallback) const override;
    void WriteString(const std::string& key, const std::string& value) override;
};

}  // namespace tessera::gui
