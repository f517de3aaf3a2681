#include "transfer/UploadWithBackup.h"

#include <memory>

#include "image/ConfigFile.h"

namespace tessera {

BackupUploadResult UploadWithBackup(const TransactionContext& context, const std::string& portName,
                                    int baudRate, const SaveBackup& save) {
    struct Images {
        CompactImage compact{};
        ExtendedImage extended{};
    };
    const auto backup = std::make_unique<Images>();
    const TransactionContext download{context.backend, context.clock, context.host, backup->compact,
                                      backup->extended};
    if (DeviceTransaction(download, portName, baudRate, kDirectionDownload) != 0 ||
        !SelectedImageIntact(backup->compact, backup->extended)) {
        return BackupUploadResult::BackupFailed;
    }
    if (!save(ImageToSave(backup->compact, backup->extended))) {
        return BackupUploadResult::BackupNotSaved;
    }
    return DeviceTransaction(context, portName, baudRate, kDirectionUpload) == 0
               ? BackupUploadResult::Uploaded
               : BackupUploadResult::UploadFailed;
}

}  // namespace tessera
