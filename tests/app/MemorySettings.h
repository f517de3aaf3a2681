/*
 * An in-memory SettingsStore that starts empty, so every read returns its fallback until a write
 * has stored that key. Booleans and strings sit in two separate public maps, which a test can fill
 * beforehand or inspect afterwards, and textWrites counts each string write.
 */
#pragma once
// Settings held in memory, as a fresh user's store starts.

#include <map>
#include <string>

#include "platform/SettingsStore.h"

namespace tessera::test {

class MemorySettings final : public SettingsStore {
  public:
    bool ReadBool(const std::string& key, bool fallback) const override {
        const auto found = values.find(key);
        return found == values.end() ? fallback : found->second;
    }
    void WriteBool(const std::string& key, bool value) override { values[key] = value; }
    std::string ReadString(const std::string& key, const std::string& fallback) const override {
        const auto found = texts.find(key);
        return found == texts.end() ? fallback : found->second;
    }
    void WriteString(const std::string& key, const std::string& value) override {
        texts[key] = value;
        ++textWrites;
    }
    std::map<std::string, bool> values;
    std::map<std::string, std::string> texts;
    // Counts calls rather than changes, so writing the same text to the same key twice counts two.
    int textWrites = 0;
};

}  // namespace tessera::test
