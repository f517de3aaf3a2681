#pragma once
// Every text the user sees, as the editor has always worded it. Use these; never retype them.

namespace tessera::msg {

// Application
inline constexpr const char* kAppName = "tessera";
inline constexpr const char* kWindowCaption = "Corvane Configuration Editor V1.1";
// After the caption: the configuration's file or model name, then the mark of unsaved changes.
inline constexpr const char* kCaptionNameSeparator = " - ";
inline constexpr const char* kCaptionUnsavedMark = " *";
inline constexpr const char* kUnsavedChanges =
    "The configuration in memory has changes from Import Execute that are not saved.\n"
    "Save them to a file first?";
// The answers to kUnsavedChanges where the system's question box lets the program name them.
inline constexpr const char* kSaveChangesSave = "&Save";
inline constexpr const char* kSaveChangesDiscard = "Do&n't Save";
inline constexpr const char* kStartUsage = "usage: tessera [FILE.cvx]";
inline constexpr const char* kStartFileHelp = "Configuration file to load at start, as Load does.";
inline constexpr const char* kStartOneFileOnly = "Only one file can be loaded at start.";
inline constexpr const char* kStartUnknownOptionFormat = "Unknown option '%s'.";
inline constexpr const char* kStartHelpOption = "Print this help and exit.";
inline constexpr const char* kStartVersionOption = "Print the version and exit.";
inline constexpr const char* kAboutCaption = "About tessera";
inline constexpr const char* kAboutMenuItem = "&About tessera...";
inline constexpr const char* kAboutLine1 = "Corvane Configuration Editor Version 1.1";
inline constexpr const char* kAboutLine2 = "Supports Alder,Birch,Damson and Cedar";

// Status line
inline constexpr const char* kStatusEmpty = "Status: configuration is empty.";
inline constexpr const char* kStatusLoaded = "Status: configuration is loaded into memory.";

// Files and import
inline constexpr const char* kFileInvalid = "Configuration file is invalid!";
inline constexpr const char* kChecksumIncorrect =
    "Configuration checksum incorrect, possibly corrupted!";
inline constexpr const char* kDestinationOutOfRange = "Destination output is out of range!";
inline constexpr const char* kImportComplete = "Import complete.";
// A destination field that Import Execute needs is empty: nothing is copied. The imported
// output's number goes between the two parts, as its check box names it.
inline constexpr const char* kDestinationMissingBefore = "Destination output for Imported Out ";
inline constexpr const char* kDestinationMissingAfter = " is empty! Please enter a digit 0-7.";
// A file the import cannot read, as tessera-cli words it: its path, then the system's reason.
inline constexpr const char* kCannotReadFileFormat = "Cannot read %s: %s";

// File dialogs, and the reasons the operating system gives beside the editor's own texts
inline constexpr const char* kLoadDialogTitle = "Load Configuration From File";
inline constexpr const char* kSaveDialogTitle = "Save Configuration To File";
inline constexpr const char* kImportDialogTitle = "Import Output Configuration From File";
inline constexpr const char* kBackupDialogTitle =
    "Save the processor's configuration before uploading";
inline constexpr const char* kConfigurationFilter = "Configuration files (*.cvx)";
inline constexpr const char* kAllFilesFilter = "All files (*)";
// The file dialog's type column, told by the name alone; "%s" is the suffix.
inline constexpr const char* kFileTypeConfiguration = "Configuration file";
inline constexpr const char* kFileTypeFolder = "Folder";
inline constexpr const char* kFileTypeFile = "File";
inline constexpr const char* kFileTypeFormat = "%s File";
inline constexpr const char* kCannotRead = "Cannot read the configuration file";
inline constexpr const char* kNotAFile = "Not a regular file";
inline constexpr const char* kLoadNothingChanged = "The configuration in memory was not changed.";
inline constexpr const char* kCannotSave = "Cannot save the configuration to";
inline constexpr const char* kSaveNothingWritten =
    "The file was left as it was. Choose another folder or name and try again.";
inline constexpr const char* kSaveNoFileWritten =
    "Nothing was written. Choose another folder or name and try again.";

// What a path names when it is not a regular file, after kNotAFile: "Not a regular file (a ...)"
inline constexpr const char* kKindFifo = "a named pipe";
inline constexpr const char* kKindCharacterDevice = "a character device";
inline constexpr const char* kKindBlockDevice = "a block device";
inline constexpr const char* kKindSocket = "a socket";
inline constexpr const char* kKindUnknown = "a special file";
inline constexpr const char* kKindRegularFile = "a regular file";
inline constexpr const char* kKindFolder = "a folder";
// Why a save could not make its new file beside the old one; the system's reason follows.
inline constexpr const char* kFolderMissingFormat = "The folder %s does not exist";
inline constexpr const char* kFolderRefusesFormat = "No new file can be made in the folder %s";
inline constexpr const char* kFolderHoldsNoFiles = "it holds only what the system provides";
inline constexpr const char* kForeignLinkNotFollowed =
    "a link that another user made in a shared folder is not followed";
inline constexpr const char* kSaveInterrupted = "The save was interrupted";
// A save that went through on a file system that would not take the old file's extended
// attributes (ACLs among them); their names and the system's reason follow.
inline constexpr const char* kAttributesNotKeptFormat =
    "%s was saved, but not all extended attributes of the file it replaced were kept: ";

// The transfer buttons' labels, the titles of their progress displays
inline constexpr const char* kDownloadLabel = "Download Configuration From Video Processor";
inline constexpr const char* kUploadLabel = "Upload and Save Configuration to Video Processor";

// Output summaries
inline constexpr const char* kLocalSummaryInitial = "Current Local Output Info: N/A";
inline constexpr const char* kImportedSummaryInitial = "Imported Output Info: N/A";
inline constexpr const char* kLocalSummaryHeader = "Local Output Info:\n";
inline constexpr const char* kImportedSummaryHeader = "Imported Output Info:\n";
inline constexpr const char* kIndependentMode = "Indep. Output Mode";
inline constexpr const char* kLocalSameMode = "Same Output Mode (Copying to Out0)";
inline constexpr const char* kImportedSameMode = "Same Output Mode (Using Output 0)";

// Device transaction
inline constexpr const char* kInternalError = "Internal error";
inline constexpr const char* kStatusConnecting = "Status: Connect to Corvane Video Processor...";
inline constexpr const char* kConnectFailed =
    "Failed to connect to Corvane Video Processor. Please check all settings and make sure that "
    "the unit is first turned on, before trying again.";
inline constexpr const char* kStatusSettingSpeed = "Status: Set communication speed...";
inline constexpr const char* kSpeedFailed =
    "Cannot connect to Corvane Video Processor at current baud rate. Please lower the connection "
    "speed and try again.";
inline constexpr const char* kStatusConnectFailed =
    "Status: Failed to connect to Corvane Video Processor.";
inline constexpr const char* kStatusCheckingFirmware = "Status: Checking firmware version...";
inline constexpr const char* kStatusUnknownDeviceFormat =
    "Status: Unknown device id(%s). SW Rev:%s Serial: %s\n";  // id in hex, revision 6 hex digits
inline constexpr const char* kUnknownDevice = "Unknown device. Update cannot be made.";
// The model's name, the revision in 6 hex digits, the serial number.
inline constexpr const char* kStatusIdentityFormat = "Status: %s SW Rev:%s Serial:%s\n";
inline constexpr const char* kFirmwareTooOld =
    "This utility only works with version 122204 or later.";
inline constexpr const char* kStatusDownloadStart =
    "Status: Start downloading configuration, this may take a while...";
inline constexpr const char* kDownloadFailedFormat =
    "Failed to download configuration from %s. There may not be a saved configuration on %s.";
inline constexpr const char* kStatusDownloadFailed = "Status: Failed to download configuration.";
inline constexpr const char* kDownloadDoneFormat = "Downloading configuration from %s is complete.";
inline constexpr const char* kStatusDownloadDone = "Status: Download is complete.";
inline constexpr const char* kStatusUploadStart =
    "Status: Start uploading configuration, this may take a while...";
inline constexpr const char* kUploadFailedFormat = "Failed to upload configuration to %s";
inline constexpr const char* kStatusUploadFailed = "Status: Failed to upload configuration.";
inline constexpr const char* kUploadDoneFormat =
    "Uploading configuration to %s is complete.\nUnit being shutdown";
inline constexpr const char* kStatusUploadDone = "Status: Upload is complete.";
inline constexpr const char* kUploadCorrupt = "Configuration File is corrupt! Upload failed.";
inline constexpr const char* kStatusCommError = "Status: Comm error.";
// A transfer the user stopped: the transaction's status, then the window's or the terminal's word.
inline constexpr const char* kStatusTransferStopped = "Status: Transfer stopped.";
// A line log and a backup before an upload: details beside the transaction's own messages.
inline constexpr const char* kBackupCheckLabel =
    "&Before uploading, save the processor's configuration to a file";
inline constexpr const char* kKeepLineLogAction = "&Keep a line log";
inline constexpr const char* kLineLogWrittenFormat = "The line log of this transfer is in %s";
inline constexpr const char* kLineLogNotWrittenFormat = "No line log could be written: %s";
// A log that stopped taking writes part way; the system's reason follows.
inline constexpr const char* kLineLogIncompleteFormat = "The line log %s is incomplete: ";
inline constexpr const char* kBackupNothingUploaded =
    "No copy of the processor's configuration could be saved, so nothing was uploaded.";
inline constexpr const char* kBackupSaveFailed =
    "The copy of the processor's configuration could not be saved:";
inline constexpr const char* kTransferCancelled =
    "The transfer was cancelled and the link to the processor has ended.";
inline constexpr const char* kTransferInterrupted =
    "The transfer was interrupted and the link to the processor has ended.";
// A backup made before an upload went through: where it is. Said instead of a download's words.
inline constexpr const char* kBackupSavedFormat = "The processor's configuration was saved to %s.";
// Why a transfer failed, when the line knows: a line of its own beneath the editor's message.
inline constexpr const char* kCauseFormat = "Cause: %s.";
inline constexpr const char* kCauseDeviceGone =
    "the serial device is gone (unplugged, or its other end closed)";
inline constexpr const char* kCauseLineFailedFormat = "the serial line failed: %s";
// The port's name, then the system's reason.
inline constexpr const char* kCauseOpenFailedFormat = "%s could not be opened: %s";
// Bytes that went out, then bytes the write had.
inline constexpr const char* kCauseWriteGaveUpFormat =
    "a write to the line ran out of time with %s of %s bytes sent";

// Connect dialog: the COM port list, the speeds, and which device the chosen entry opens
inline constexpr const char* kConnectCaption = "Connect to Video Processor";
inline constexpr const char* kComPortLabel = "COM Port";
inline constexpr const char* kComPortEntryPrefix = "COM ";
inline constexpr const char* kBaudRateGroup = "Baud Rate";
inline constexpr const char* kPortDeviceFormat = "Opens %s";
inline constexpr const char* kPortThroughAliasFormat = "through the alias %s";
inline constexpr const char* kPortAliasUnreadableFormat = "The alias %s cannot be read";
inline constexpr const char* kPortNoDevice = "No device present for this port";
// What a COMn alias is when it is no readable link to a device, after what it is instead.
inline constexpr const char* kAliasNotALink = ", not a link to a device";
inline constexpr const char* kAliasUnreadableLink = "a link that cannot be read";
inline constexpr const char* kPortNoDeviceHintFormat = "Plug in an adapter, or make the alias %s";
// The same where the system names its ports itself and there is no alias to make.
inline constexpr const char* kPortNoDeviceAdapterHint = "Plug in an adapter";

// tessera-sim's COMn alias: an entry it did not make is never replaced. After the alias's path
// and, in brackets, what it is now (a kind of file, or kSimAliasLinkTo and the link's target).
inline constexpr const char* kSimAliasExists = " already exists";
inline constexpr const char* kSimAliasLinkTo = "a link to ";
inline constexpr const char* kSimAliasChooseAnother =
    " and is left as it is: choose another port with --com N, or another alias folder with "
    "--ports-dir DIR";
// At exit, when the alias was changed while the simulator ran and cannot go back to its name.
inline constexpr const char* kSimAliasKeptAsideFormat =
    "the alias %s was changed while tessera-sim ran and could not be put back; it is kept as ";

// tessera-cli's text on standard output could not all be written (a full disk, a closed pipe).
inline constexpr const char* kCannotWriteStandardOutput =
    "tessera-cli: cannot write to standard output";

// The progress display of a transfer: its steps, then the blocks
inline constexpr const char* kStepConnecting = "Connect to the processor";
inline constexpr const char* kStepSettingSpeed = "Set the line speed";
inline constexpr const char* kStepIdentifying = "Identify the processor";
inline constexpr const char* kStepBlocks = "Move the configuration block by block";
// An upload after a backup runs in two phases, each with the steps above.
inline constexpr const char* kPhaseBackup = "Back up the processor's configuration";
inline constexpr const char* kPhaseUpload = "Upload this configuration";
inline constexpr const char* kStepDoneMark = "\u2713 ";     // check mark
inline constexpr const char* kStepCurrentMark = "\u25B6 ";  // right-pointing triangle
inline constexpr const char* kStepComingMark = "\u25CB ";   // white circle
inline constexpr const char* kProgressKeepConnected =
    "Keep the processor on and connected until the transfer ends.";
// After Cancel, until the link has ended.
inline constexpr const char* kProgressStopping = "Stopping...";

}  // namespace tessera::msg
