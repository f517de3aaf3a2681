/*
 * Downloads the processor's current images into a separate heap pair, hands them to the caller's
 * save callback, then uploads the caller's own images. Each stage returns its own result early on
 * failure. The download reuses the caller's backend, clock, host and stop, so one stop request
 * covers both transactions.
 */
#include "transfer/UploadWithBackup.h"

#include <memory>

#include "common/FillMessage.h"
#include "common/Messages.h"
#include "image/ConfigFile.h"

namespace tessera {

BackupUploadResult UploadWithBackup(const TransactionContext& context, const std::string& portName,
                                    int baudRate, const std::string& backupName,
                                    const SaveBackup& save) {
    struct Images {
        CompactImage compact{};
        ExtendedImage extended{};
    };
    // The backup images belong to this call alone and are freed on every return path.
    const auto backup = std::make_unique<Images>();
    // Downloaded data lands in `backup`, not the caller's images, and the transaction is flagged
    // as a backup.
    const TransactionContext download{context.backend,
                                      context.clock,
                                      context.host,
                                      backup->compact,
                                      backup->extended,
                                      context.stop,
                                      /*identifiedModel=*/nullptr,
                                      /*backup=*/true};
    context.host.ShowPhase(TransferPhase::Backup);
    const TransactionResult downloaded =
        DeviceTransaction(download, portName, baudRate, TransferDirection::Download);
    if (downloaded == TransactionResult::Stopped) {
        return BackupUploadResult::Stopped;
    }
    // An Ok download whose selected image fails the integrity check still counts as failed, so
    // damaged data is never saved.
    if (downloaded != TransactionResult::Ok ||
        !SelectedImageIntact(backup->compact, backup->extended)) {
        return BackupUploadResult::BackupFailed;
    }
    // The callback receives the bytes ImageToSave builds from both backup images. A false return
    // ends the call before any upload.
    if (!save(ImageToSave(backup->compact, backup->extended))) {
        return BackupUploadResult::BackupNotSaved;
    }
    context.host.ShowMessage(FillMessage(msg::kBackupSavedFormat, backupName), MessageIcon::None);
    // A stop asked for while the backup was saved still counts: nothing goes out.
    if (context.stop.Requested()) {
        return BackupUploadResult::Stopped;
    }
    context.host.ShowPhase(TransferPhase::Upload);
    // Any result other than Ok or Stopped maps to UploadFailed, while the saved backup remains.
    switch (DeviceTransaction(context, portName, baudRate, TransferDirection::Upload)) {
        case TransactionResult::Ok:
            return BackupUploadResult::Uploaded;
        case TransactionResult::Stopped:
            return BackupUploadResult::Stopped;
        default:
            return BackupUploadResult::UploadFailed;
    }
}

}  // namespace tessera
