#pragma once
// The editor window's control ids, as the window template numbers them. The numbers themselves
// live in resources/ResourceIds.h, which the Windows resource script reads as well.

#include <array>
#include <cstddef>

#include "resources/ResourceIds.h"

namespace tessera::ctl {

inline constexpr int kLoad = IDC_LOAD;          // "Load Configuration From File"
inline constexpr int kSave = IDC_SAVE;          // "Save Configuration To File"
inline constexpr int kDownload = IDC_DOWNLOAD;  // "Download Configuration From Video Processor"
inline constexpr int kUpload = IDC_UPLOAD;  // "Upload and Save Configuration to Video Processor"
inline constexpr int kImport = IDC_IMPORT;  // "Import Output Configuration From File"
inline constexpr int kExit = IDC_EXIT;      // "Exit": the dialog's cancel command
inline constexpr int kStatusLine = IDC_STATUS_LINE;
inline constexpr int kImportedSummary = IDC_IMPORTED_SUMMARY;
inline constexpr int kLocalSummary = IDC_LOCAL_SUMMARY;
inline constexpr int kImportExecute = IDC_IMPORT_EXECUTE;

inline constexpr std::size_t kImportOutputs = 8;

// Copy check box of imported output k, k = 0..7.
inline constexpr std::array<int, kImportOutputs> kCopyCheckBox = {
    IDC_COPY_0, IDC_COPY_1, IDC_COPY_2, IDC_COPY_3, IDC_COPY_4, IDC_COPY_5, IDC_COPY_6, IDC_COPY_7};

// Destination field of imported output k: 1022 + 2k.
inline constexpr std::array<int, kImportOutputs> kDestinationField = {
    IDC_DESTINATION_0, IDC_DESTINATION_1, IDC_DESTINATION_2, IDC_DESTINATION_3,
    IDC_DESTINATION_4, IDC_DESTINATION_5, IDC_DESTINATION_6, IDC_DESTINATION_7};
static_assert(kDestinationField[7] == kDestinationField[0] + 14);

// Buttons that a loaded configuration enables, in the order they are enabled.
inline constexpr std::array<int, 3> kLoadedButtons = {kImport, kSave, kUpload};

// The window-menu command that opens the About box; the low four bits are ignored.
inline constexpr unsigned kAboutCommand = IDM_ABOUT;
inline constexpr unsigned kSystemCommandMask = 0xFFF0;
// The window-menu toggle of "Keep a line log".
inline constexpr unsigned kKeepLineLogCommand = IDM_KEEP_LINE_LOG;

// The connect dialog: the COM port list, the speeds' radio buttons in the order of
// protocol::kOfferedBauds, the upload's backup check box and the line naming the port's device.
inline constexpr int kComPortList = IDC_COM_PORT_LIST;
inline constexpr std::array<int, 4> kBaudRadio = {IDC_BAUD_57600, IDC_BAUD_28800, IDC_BAUD_14400,
                                                  IDC_BAUD_9600};
inline constexpr int kBackupCheck = IDC_BACKUP_CHECK;
inline constexpr int kPortDevice = IDC_PORT_DEVICE;

// The progress display of a transfer: steps, status, blocks, and its Cancel (the dialog's own).
inline constexpr int kProgressSteps = IDC_PROGRESS_STEPS;
inline constexpr int kProgressStatus = IDC_PROGRESS_STATUS;
inline constexpr int kProgressBlocks = IDC_PROGRESS_BLOCKS;
inline constexpr int kProgressBlocksText = IDC_PROGRESS_BLOCKS_TEXT;
inline constexpr int kProgressKeepConnected = IDC_PROGRESS_KEEP_CONNECTED;

}  // namespace tessera::ctl
