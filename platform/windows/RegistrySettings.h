#pragma once
// The user's settings under HKCU\Software\tessera, one DWORD value a key.

#include "platform/SettingsStore.h"

namespace tessera {

class RegistrySettings final : public SettingsStore {
  public:
    bool ReadBool(const std::string& key, bool fallback) const override;
    void WriteBool(const std::string& key, bool value) override;
};

}  // namespace tessera
