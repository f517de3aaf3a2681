#pragma once
// An upload that first reads what the processor holds, so the configuration it replaces can be
// put back: nothing is uploaded unless that backup arrived whole and was saved.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "transfer/DeviceTransaction.h"

namespace tessera {

enum class BackupUploadResult {
    Uploaded,        // the backup was saved and the upload succeeded
    BackupFailed,    // the download failed or arrived damaged: nothing uploaded
    BackupNotSaved,  // the backup could not be saved: nothing uploaded
    UploadFailed,    // the backup was saved, the upload then failed
    Stopped,         // stopped on request; nothing uploaded unless the upload had finished
};

// Saves the image Save would write; true when it was written.
using SaveBackup = std::function<bool(std::span<const std::uint8_t> image)>;

// A download into images of its own, `save` of the result, then the upload of `context`'s images;
// each step only when the one before succeeded. The editor's images are never replaced. A saved
// backup is announced as such, naming `backupName`, never as a download.
BackupUploadResult UploadWithBackup(const TransactionContext& context, const std::string& portName,
                                    int baudRate, const std::string& backupName,
                                    const SaveBackup& save);

}  // namespace tessera
