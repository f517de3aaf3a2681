#include "app/logic/TransferCommands.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "app/logic/ConnectChoice.h"
#include "app/logic/EditorWindow.h"
#include "common/FillMessage.h"
#include "common/Messages.h"
#include "device/LineLog.h"
#include "image/ConfigFile.h"
#include "platform/FileIo.h"
#include "transfer/DeviceTransaction.h"
#include "transfer/UploadWithBackup.h"

namespace tessera {
namespace {

// Where a transfer's line log is, in words for its messages: where it went, that none could be
// written, or that it stopped part way. Read when a message is shown, so a log that fails during
// the transfer is said beside the very next message.
class LogNote {
  public:
    explicit LogNote(const std::optional<LineLogTarget>& log) : log_(log) {}
    std::string Text() const {
        if (!log_) {
            return {};
        }
        if (!log_->sink) {
            return FillMessage(msg::kLineLogNotWrittenFormat, log_->error);
        }
        if (const std::string error = log_->sink->WriteError(); !error.empty()) {
            return FillMessage(msg::kLineLogIncompleteFormat, log_->path) + error;
        }
        return FillMessage(msg::kLineLogWrittenFormat, log_->path);
    }
    // The editor's own text, then the note beneath it.
    std::string Beneath(const std::string& text) const {
        const std::string note = Text();
        return note.empty() ? text : text + "\n\n" + note;
    }

  private:
    const std::optional<LineLogTarget>& log_;
};

// Every message box of a logged transfer says where its log is, beside the editor's own text.
class LogNotingHost final : public UserHost {
  public:
    LogNotingHost(UserHost& inner, const LogNote& note) : inner_(inner), note_(note) {}
    void SetStatus(const std::string& text) override { inner_.SetStatus(text); }
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        inner_.ShowMessage(note_.Beneath(text), icon);
    }
    void ShowProgress(int done, int total) override { inner_.ShowProgress(done, total); }
    void ShowStep(TransferStep step) override { inner_.ShowStep(step); }
    void ShowPhase(TransferPhase phase) override { inner_.ShowPhase(phase); }
    void ShowOutcome(const std::string& status) override { inner_.ShowOutcome(status); }

  private:
    UserHost& inner_;
    const LogNote& note_;
};

using Work = std::function<TransactionResult(const TransactionContext&)>;

// The window's images, which a transaction reads and a download replaces.
struct WindowImages {
    CompactImage& compact;
    ExtendedImage& extended;
};

// The connect dialog's answer turned into one transfer with the wait cursor shown for it alone,
// in a line log when the user keeps one; its display shows the steps of `plan`.
TransactionResult Transact(EditorWindow& window, WindowImages images, TransferLine& line,
                           const char* title, const char* what, std::string* model,
                           TransferPlan plan, const Work& work) {
    EditorView& view = window.view();
    const std::optional<LineLogTarget> log = window.OpenLineLog(what);
    const LogNote note(log);
    std::unique_ptr<LoggedLine> logged;
    if (log && log->sink) {
        logged = std::make_unique<LoggedLine>(line.Backend(), line.LineClock(), *log->sink);
    }
    SerialBackend& backend = logged ? static_cast<SerialBackend&>(logged->backend) : line.Backend();
    Clock& clock = logged ? static_cast<Clock&>(logged->clock) : line.LineClock();
    StopToken stop;
    TransactionResult result = TransactionResult::Failed;
    // The worker has images of its own: the window's change only on the UI thread, once it ends.
    CompactImage compact = images.compact;
    ExtendedImage extended = images.extended;
    {
        WaitCursor cursor(view);
        result = window.Session().Run(
            title, view, stop,
            [&](UserHost& host) {
                LogNotingHost noting(host, note);
                return work({backend, clock, noting, compact, extended, stop, model});
            },
            plan);
    }
    images.compact = compact;
    images.extended = extended;
    // After a stop from outside nobody is there to answer a box: the program is ending.
    if (result == TransactionResult::Stopped && !window.Session().StoppedFromOutside()) {
        view.ShowMessage(note.Beneath(msg::kTransferCancelled), MessageIcon::None);
    }
    return result;
}

struct Asked {
    ConnectChoice choice;
    std::unique_ptr<TransferLine> line;
    std::string backupPath;    // upload with a backup: where it goes
    bool backupSaved = false;  // set by the worker, read once the transaction has ended
};

// The connect dialog (and, for a backup, the save dialog), then the line. Nothing when the user
// cancels: no line is made and no port is opened.
std::optional<Asked> AskForTransfer(EditorWindow& window, const TransferLineFactory& makeLine,
                                    bool offerBackup) {
    EditorView& view = window.view();
    const std::optional<ConnectChoice> choice =
        view.AskConnection(kConnectDialogOpening, offerBackup);
    if (!choice || !IsOfferedChoice(*choice)) {
        return std::nullopt;
    }
    Asked asked{*choice, nullptr, {}};
    if (offerBackup && choice->backup) {
        const std::optional<std::string> path =
            view.AskSaveFileName(msg::kBackupDialogTitle, window.FileDialogFolder(), {});
        if (!path) {
            return std::nullopt;
        }
        // Judged as a save is, before anything goes on the line.
        if (const FileWrite check = CheckSaveTarget(*path); !check.ok) {
            view.ShowMessage(std::string(msg::kBackupSaveFailed) + "\n" + *path + "\n\n" +
                                 check.error + ".\n" + msg::kSaveNoFileWritten,
                             MessageIcon::Stop);
            return std::nullopt;
        }
        asked.backupPath = *path;
    }
    asked.line = makeLine();
    return asked;
}

// The line could not be made: the transfer fails before it starts.
TransactionResult LineMissing(EditorView& view) {
    view.ShowMessage(msg::kInternalError, MessageIcon::Stop);
    return TransactionResult::Failed;
}

// An upload after a backup, with the result as a transaction's and the reason when none went out.
TransactionResult UploadAfterBackup(const TransactionContext& context, Asked& asked) {
    const auto save = [&](std::span<const std::uint8_t> image) {
        const FileWrite saved = WriteFileAtomically(asked.backupPath, image);
        if (!saved.ok) {
            context.host.ShowMessage(std::string(msg::kBackupSaveFailed) + "\n" + asked.backupPath +
                                         "\n\n" + saved.error + ".",
                                     MessageIcon::Stop);
        }
        asked.backupSaved = saved.ok;
        return saved.ok;
    };
    switch (UploadWithBackup(context, PortNameOf(asked.choice), BaudRateOf(asked.choice),
                             asked.backupPath, save)) {
        case BackupUploadResult::Uploaded:
            return TransactionResult::Ok;
        case BackupUploadResult::Stopped:
            return TransactionResult::Stopped;
        case BackupUploadResult::UploadFailed:
            return TransactionResult::Failed;
        case BackupUploadResult::BackupFailed:
        case BackupUploadResult::BackupNotSaved:
            break;
    }
    context.host.ShowMessage(msg::kBackupNothingUploaded, MessageIcon::Stop);
    return TransactionResult::Failed;
}

}  // namespace

void RunDownload(EditorWindow& window, const TransferLineFactory& makeLine) {
    std::optional<Asked> asked = AskForTransfer(window, makeLine, false);
    if (!asked) {
        return;
    }
    std::string model;
    const TransactionResult result =
        !asked->line ? LineMissing(window.view())
                     : Transact(window, {window.compactImage_, window.extendedImage_}, *asked->line,
                                msg::kDownloadLabel, "download", &model, TransferPlan::Single,
                                [&](const TransactionContext& context) {
                                    return DeviceTransaction(context, PortNameOf(asked->choice),
                                                             BaudRateOf(asked->choice),
                                                             TransferDirection::Download);
                                });
    if (result != TransactionResult::Ok) {
        // A failed or cancelled download wrote nothing: the images keep what they held before.
        window.ClearLoadedState();
        window.ConfigurationForgotten();
        return;
    }
    if (!SelectedImageIntact(window.CompactData(), window.ExtendedData())) {
        window.view().ShowMessage(msg::kChecksumIncorrect, MessageIcon::Stop);
        window.ClearLoadedState();
        window.ConfigurationForgotten();
        return;
    }
    window.SetLoadedState();
    window.ConfigurationReplaced(model);
}

void RunUpload(EditorWindow& window, const TransferLineFactory& makeLine) {
    std::optional<Asked> asked = AskForTransfer(window, makeLine, true);
    if (!asked) {
        return;
    }
    if (!asked->line) {
        LineMissing(window.view());
        return;
    }
    // The transaction reports every outcome itself; the window's state stays as it was.
    const TransferPlan plan =
        asked->backupPath.empty() ? TransferPlan::Single : TransferPlan::BackupThenUpload;
    Transact(window, {window.compactImage_, window.extendedImage_}, *asked->line, msg::kUploadLabel,
             "upload", nullptr, plan, [&](const TransactionContext& context) {
                 if (!asked->backupPath.empty()) {
                     return UploadAfterBackup(context, *asked);
                 }
                 return DeviceTransaction(context, PortNameOf(asked->choice),
                                          BaudRateOf(asked->choice), TransferDirection::Upload);
             });
    // A backup is a file saved like any other: the next dialog opens where it went.
    if (asked->backupSaved) {
        window.RememberFolderOf(asked->backupPath);
    }
}

}  // namespace tessera
