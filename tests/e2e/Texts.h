#pragma once
// What tessera-cli prints on stderr for a transaction, built from the editor's own texts.

#include <cstdio>
#include <string>
#include <vector>

#include "common/FillMessage.h"
#include "common/Messages.h"

namespace tessera::e2e {

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Each status or message text on a line of its own, as the terminal shows them: a text that
// ends with its own line feed gets no second one.
inline std::string Shown(const std::vector<std::string>& texts) {
    std::string shown;
    for (const std::string& text : texts) {
        shown += text;
        if (text.empty() || text.back() != '\n') {
            shown += '\n';
        }
    }
    return shown;
}

// Every status text up to the model's identity, for the simulator's default revision and serial.
inline std::vector<std::string> ConnectedTexts(const char* model) {
    return {msg::kStatusConnecting, msg::kStatusSettingSpeed, msg::kStatusCheckingFirmware,
            FillMessageEach(msg::kStatusIdentityFormat, {model, "122204", "16"})};
}

inline std::vector<std::string> Then(std::vector<std::string> texts,
                                     const std::vector<std::string>& more) {
    texts.insert(texts.end(), more.begin(), more.end());
    return texts;
}

inline std::string DownloadDone(const char* model) {
    return Shown(Then(ConnectedTexts(model),
                      {msg::kStatusDownloadStart, Format(msg::kDownloadDoneFormat, model),
                       msg::kStatusDownloadDone}));
}

inline std::string UploadDone(const char* model) {
    return Shown(Then(
        ConnectedTexts(model),
        {msg::kStatusUploadStart, Format(msg::kUploadDoneFormat, model), msg::kStatusUploadDone}));
}

}  // namespace tessera::e2e
