/*
 * Stores settings as values under HKCU\Software\tessera: choices as REG_DWORD, texts as REG_SZ.
 * Reads return the caller's fallback when the value is missing or of another type; writes create
 * the key when needed and return quietly when they cannot.
 */
#include "platform/windows/RegistrySettings.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/windows/WinText.h"

namespace tessera {
namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\tessera";

}  // namespace

// RRF_RT_REG_DWORD rejects any other type, so a string under a choice's key reads as the fallback;
// any nonzero number reads as true.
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

// Asks first for the size, then reads into a buffer one character longer; for REG_SZ, RegGetValueW
// ends the text with a null even when the stored value lacks one.
std::string RegistrySettings::ReadString(const std::string& key,
                                         const std::string& fallback) const {
    const std::wstring name = Widen(key);
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS) {
        return fallback;
    }
    // The size counts bytes with the terminating null; a value may grow between the two calls.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name.c_str(), RRF_RT_REG_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS) {
        return fallback;
    }
    // Cuts at the first null, dropping the terminator and anything after it.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return Narrow(text);
}

void RegistrySettings::WriteString(const std::string& key, const std::string& value) {
    HKEY settings = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &settings, nullptr) != ERROR_SUCCESS) {
        return;  // not remembered: it still holds for this run
    }
    const std::wstring text = Widen(value);
    // The size counts the terminating null, which REG_SZ data includes.
    RegSetValueExW(settings, Widen(key).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(settings);
}

}  // namespace tessera
