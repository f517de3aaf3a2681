#pragma once
// The editor window's title: the caption, the configuration's name, the unsaved-changes mark.

#include <string>

#include "common/Messages.h"

namespace tessera {

// `name` is the loaded or saved file's name, or the model a download came from; empty for none.
inline std::string WindowTitle(const std::string& name, bool unsavedChanges) {
    std::string title = msg::kWindowCaption;
    if (!name.empty()) {
        title += msg::kCaptionNameSeparator + name;
    }
    if (unsavedChanges) {
        title += msg::kCaptionUnsavedMark;
    }
    return title;
}

}  // namespace tessera
