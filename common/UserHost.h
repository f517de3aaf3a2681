#pragma once
// What a command may show the user: the window implements it with Qt, tessera-cli with stderr.

#include <string>

namespace tessera {

enum class MessageIcon {
    None,  // outcome of a transfer, "Import complete."
    Stop,  // every error
};

class UserHost {
  public:
    virtual ~UserHost() = default;

    // Replaces the whole text of the status line.
    virtual void SetStatus(const std::string& text) = 0;

    // A modal message with an OK button; returns when the user has dismissed it.
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;

    // Progress of a long transfer: `done` of `total` blocks. Hosts without a display ignore it.
    virtual void ShowProgress(int done, int total) {
        (void)done;
        (void)total;
    }
};

}  // namespace tessera
