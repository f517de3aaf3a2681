#pragma once
// What a command may show the user: the window implements it with Qt, tessera-cli with stderr.

#include <string>

namespace tessera {

enum class MessageIcon {
    None,  // outcome of a transfer, "Import complete."
    Stop,  // every error
};

// The steps of a device transaction, in the order they run.
enum class TransferStep {
    Connecting,    // access code and handshake at 9600 baud
    SettingSpeed,  // the speed change and the check at the chosen speed
    Identifying,   // the identity reply and the firmware check
    Blocks,        // the image moving block by block
    Done,          // every step has gone through
};

// The two transactions of an upload that first saves what the processor holds, in order.
enum class TransferPhase {
    Backup,  // the processor's configuration downloaded and saved to a file
    Upload,  // then the editor's configuration uploaded
};

class UserHost {
  public:
    virtual ~UserHost() = default;

    // Replaces the whole text of the status line.
    virtual void SetStatus(const std::string& text) = 0;

    // A modal message with an OK button; returns when the user has dismissed it.
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;

    // The step a transaction has reached. Hosts that print every status text ignore it.
    virtual void ShowStep(TransferStep step) { (void)step; }

    // The transaction of a two-phase transfer that starts now. Hosts that print ignore it.
    virtual void ShowPhase(TransferPhase phase) { (void)phase; }

    // The status text a transaction writes once the message it is about to show is dismissed: a
    // progress display shows it beneath that message. The status line gets it by SetStatus alone.
    virtual void ShowOutcome(const std::string& status) { (void)status; }

    // Progress of a long transfer: `done` of `total` blocks, first with 0 done as soon as the
    // total is known. Hosts without a display ignore it.
    virtual void ShowProgress(int done, int total) {
        (void)done;
        (void)total;
    }
};

}  // namespace tessera
