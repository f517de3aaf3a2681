#pragma once
// The editor window's control ids, as the window template numbers them.

#include <array>
#include <cstddef>

namespace tessera::ctl {

inline constexpr int kLoad = 1000;      // "Load Configuration From File"
inline constexpr int kSave = 1001;      // "Save Configuration To File"
inline constexpr int kDownload = 1002;  // "Download Configuration From Video Processor"
inline constexpr int kUpload = 1003;    // "Upload and Save Configuration to Video Processor"
inline constexpr int kImport = 1004;    // "Import Output Configuration From File"
inline constexpr int kExit = 2;         // "Exit": the dialog's cancel command
inline constexpr int kStatusLine = 1005;
inline constexpr int kImportedSummary = 1019;
inline constexpr int kLocalSummary = 1020;
inline constexpr int kImportExecute = 1037;

inline constexpr std::size_t kImportOutputs = 8;

// Copy check box of imported output k, k = 0..7.
inline constexpr std::array<int, kImportOutputs> kCopyCheckBox = {1038, 1039, 1025, 1027,
                                                                  1029, 1031, 1033, 1035};

// Destination field of imported output k: 1022 + 2k.
inline constexpr std::array<int, kImportOutputs> kDestinationField = {1022, 1024, 1026, 1028,
                                                                      1030, 1032, 1034, 1036};

// Buttons that a loaded configuration enables, in the order they are enabled.
inline constexpr std::array<int, 3> kLoadedButtons = {kImport, kSave, kUpload};

// The window-menu command that opens the About box; the low four bits are ignored.
inline constexpr unsigned kAboutCommand = 0x10;
inline constexpr unsigned kSystemCommandMask = 0xFFF0;
// The window-menu command that turns the line log of transfers on and off.
inline constexpr unsigned kKeepLineLogCommand = 0x20;

}  // namespace tessera::ctl
