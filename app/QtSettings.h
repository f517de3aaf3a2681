#pragma once
// The user's settings in QSettings: ~/.config/tessera/tessera.conf, beside the port aliases.

#include "platform/SettingsStore.h"

namespace tessera::gui {

class QtSettings final : public SettingsStore {
  public:
    bool ReadBool(const std::string& key, bool fallback) const override;
    void WriteBool(const std::string& key, bool value) override;
    std::string ReadString(const std::string& key, const std::string& fallback) const override;
    void WriteString(const std::string& key, const std::string& value) override;
};

}  // namespace tessera::gui
