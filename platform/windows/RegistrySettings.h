#pragma once
// The user's settings under HKCU\Software\tessera, one value a key: a DWORD for a
// choice, a string for a text.

#include "platform/SettingsStore.h"

namespace tessera {

class RegistrySettings final : public SettingsStore {
  public:
    bool ReadBool(const std::string& key, bool fallback) const override;
    void WriteBool(const std::string& key, bool value) override;
    std::string ReadString(const std::string& key, const std::string& fallback) const override;
    void WriteString(const std::string& key, const std::string& value) override;
};

}  // namespace tessera
