#include "platform/windows/RegistrySettings.h"

#include <windows.h>

#include "platform/windows/WinText.h"

namespace tessera {
namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\tessera";

}  // namespace

bool RegistrySettings::ReadBool(const std::string& key, bool fallback) const {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, Widen(key).c_str(),
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS ? value != 0 : fallback;
}

void RegistrySettings::WriteBool(const std::string& key, bool value) {
    HKEY settings = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &settings, nullptr) != ERROR_SUCCESS) {
        return;  // not remembered: the choice still holds for this run
    }
    const DWORD data = value ? 1 : 0;
    RegSetValueExW(settings, Widen(key).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                   sizeof(data));
    RegCloseKey(settings);
}

}  // namespace tessera
