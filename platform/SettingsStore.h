#pragma once
// The user's settings that outlive a run, by key: each front-end stores them where its system
// keeps such things.

#include <string>

namespace tessera {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual bool ReadBool(const std::string& key, bool fallback) const = 0;
    virtual void WriteBool(const std::string& key, bool value) = 0;
    // UTF-8 text, file paths among them.
    virtual std::string ReadString(const std::string& key, const std::string& fallback) const = 0;
    virtual void WriteString(const std::string& key, const std::string& value) = 0;
};

}  // namespace tessera
