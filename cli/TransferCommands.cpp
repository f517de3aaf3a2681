// download and upload: the editor's transfer commands over a real serial line.

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/TerminalHost.h"
#include "common/FillMessage.h"
#include "common/Messages.h"
#include "device/LineLog.h"
#include "device/PortNames.h"
#include "device/Protocol.h"
#include "image/Checksum.h"
#include "platform/FileIo.h"
#include "platform/LineLogFile.h"
#include "platform/RealClock.h"
#include "platform/StopOnSignal.h"
#include "platform/SystemSerialBackend.h"
#include "transfer/DeviceTransaction.h"
#include "transfer/UploadWithBackup.h"

namespace tessera::cli {
namespace {

struct TransferOptions {
    std::string port = ComPortName(kDefaultComPort);  // as the connect dialog opens
    int baud = protocol::kDefaultBaud;
    std::string file;
    std::string trace;   // line log file; empty: none
    std::string backup;  // upload only: where the processor's configuration is saved first
};

// The upload did not start because the backup before it failed.
constexpr int kExitBackupFailed = 3;

// The offered speeds in their order, `last` before the final one: "57600, 28800, 14400 or 9600".
std::string OfferedSpeeds(const char* last) {
    const auto& bauds = protocol::kOfferedBauds;
    std::string text;
    for (std::size_t i = 0; i < bauds.size(); ++i) {
        text += i == 0 ? "" : i + 1 == bauds.size() ? last : ", ";
        text += std::to_string(bauds[i]);
    }
    return text;
}

// The same choices the connect dialog offers, refused with exit 2 otherwise.
bool ValidChoice(const TransferOptions& o) {
    if (!ComPortNumber(o.port)) {
        std::cerr << "tessera-cli: --port must be COM1, COM2, ... (got \"" << o.port << "\")\n";
        return false;
    }
    if (std::ranges::find(protocol::kOfferedBauds, o.baud) != protocol::kOfferedBauds.end()) {
        return true;
    }
    std::cerr << "tessera-cli: --baud must be " << OfferedSpeeds(" or ") << " (got " << o.baud
              << ")\n";
    return false;
}

// The images a transaction works on, as the window holds them.
struct Images {
    CompactImage compact{};
    ExtendedImage extended{};
};

// The upload or download went through, but the line log asked for could not be completed.
constexpr int kExitLogIncomplete = 4;

// A file a transfer command was given, and what its help calls it.
struct NamedFile {
    const std::string& path;
    const char* role;
};

// A log or backup written over IN or OUT would destroy it: each file must be its own.
bool DistinctFiles(std::initializer_list<NamedFile> files) {
    for (auto one = files.begin(); one != files.end(); ++one) {
        for (auto other = one + 1; other != files.end(); ++other) {
            if (!one->path.empty() && !other->path.empty() && SameFile(one->path, other->path)) {
                std::cerr << "tessera-cli: " << one->role << " and " << other->role
                          << " name the same file (" << other->path
                          << "): give each its own name\n";
                return false;
            }
        }
    }
    return true;
}

// Puts the line log in place before anything goes on the line; false (said on stderr) when it
// cannot be written there.
bool OpenTrace(const TransferOptions& o, LineLogFile& log) {
    if (o.trace.empty()) {
        return true;
    }
    if (const std::string error = log.Open(o.trace); !error.empty()) {
        std::cerr << "tessera-cli: cannot write the line log " << o.trace << ": " << error << '\n';
        return false;
    }
    return true;
}

// A log that stopped taking writes is said after the transfer, and turns success into exit 4.
int WithTraceVerdict(int code, const TransferOptions& o, const LineLogFile& log) {
    const std::string error = log.WriteError();
    if (error.empty()) {
        return code;
    }
    std::cerr << "tessera-cli: " << FillMessage(msg::kLineLogIncompleteFormat, o.trace) << error
              << '\n';
    return code == kExitOk ? kExitLogIncomplete : code;
}

// Runs `work` on a transaction context over the real line, inside the line log when one is
// open, with the first SIGINT, SIGTERM or SIGHUP as a request to stop (`stoppedBy` gets its
// number).
template <typename Result>
Result OnTheLine(Images& images, LineLogFile& log, int& stoppedBy,
                 const std::function<Result(const TransactionContext&)>& work) {
    SystemSerialBackend backend;
    RealClock clock;
    StopToken stop;
    TerminalHost host;
    const StopOnSignal signals(stop);
    std::optional<LoggedLine> logged;
    if (log.IsOpen()) {
        logged.emplace(backend, clock, log);
    }
    SerialBackend& line = logged ? static_cast<SerialBackend&>(logged->backend) : backend;
    Clock& time = logged ? static_cast<Clock&>(logged->clock) : clock;
    const Result result = work({line, time, host, images.compact, images.extended, stop});
    stoppedBy = signals.Signal();
    return result;
}

// The transaction's result as an exit code; a stop on request is said on stderr, and a stop by a
// signal exits as the shell reports that signal: 128 + its number.
int ExitCodeOf(TransactionResult result, int stoppedBy) {
    if (result == TransactionResult::Stopped) {
        std::cerr << msg::kTransferInterrupted << '\n';
        return stoppedBy > 0 ? kExitBySignal + stoppedBy : kExitInterrupted;
    }
    return result == TransactionResult::Ok ? kExitOk : kExitFailure;
}

int Transact(Images& images, const TransferOptions& o, LineLogFile& log,
             TransferDirection direction) {
    int stoppedBy = 0;
    const TransactionResult result = OnTheLine<TransactionResult>(
        images, log, stoppedBy, [&](const TransactionContext& context) {
            return DeviceTransaction(context, o.port, o.baud, direction);
        });
    return ExitCodeOf(result, stoppedBy);
}

// The download itself, once every file it names has been judged.
int DownloadTo(const TransferOptions& o, LineLogFile& log) {
    Images images;
    if (const int code = Transact(images, o, log, TransferDirection::Download); code != kExitOk) {
        return code;
    }
    // The same second check the window makes, on the image the marker selects.
    if (!SelectedImageIntact(images.compact, images.extended)) {
        std::cerr << msg::kChecksumIncorrect << '\n';
        return kExitFailure;
    }
    return SaveFile(o.file, ImageToSave(images.compact, images.extended)) ? kExitOk : kExitFailure;
}

void Download(const TransferOptions& o, Outcome& outcome) {
    if (!ValidChoice(o)) {
        outcome.exitCode = kExitUsage;
        return;
    }
    if (!DistinctFiles({{o.file, "OUT"}, {o.trace, "--trace"}})) {
        outcome.exitCode = kExitUsage;
        return;
    }
    // Known before the transfer, a file that cannot be written costs the user no waiting.
    LineLogFile log;
    if (!CanSave(o.file) || !OpenTrace(o, log)) {
        outcome.exitCode = kExitFailure;
        return;
    }
    outcome.exitCode = WithTraceVerdict(DownloadTo(o, log), o, log);
}

// The upload after its backup, as an exit code.
int UploadWithBackupFirst(Images& images, const TransferOptions& o, LineLogFile& log) {
    int stoppedBy = 0;
    const BackupUploadResult result = OnTheLine<BackupUploadResult>(
        images, log, stoppedBy, [&](const TransactionContext& context) {
            return UploadWithBackup(context, o.port, o.baud, o.backup,
                                    [&](auto image) { return SaveFile(o.backup, image); });
        });
    switch (result) {
        case BackupUploadResult::Uploaded:
            return kExitOk;
        case BackupUploadResult::UploadFailed:
            return kExitFailure;
        case BackupUploadResult::Stopped:
            return ExitCodeOf(TransactionResult::Stopped, stoppedBy);
        case BackupUploadResult::BackupFailed:
        case BackupUploadResult::BackupNotSaved:
            break;
    }
    std::cerr << msg::kBackupNothingUploaded << '\n';
    return kExitBackupFailed;
}

void Upload(const TransferOptions& o, Outcome& outcome) {
    if (!ValidChoice(o)) {
        outcome.exitCode = kExitUsage;
        return;
    }
    if (!DistinctFiles({{o.file, "IN"}, {o.backup, "--backup"}, {o.trace, "--trace"}})) {
        outcome.exitCode = kExitUsage;
        return;
    }
    const auto loaded = ReadAndJudge(o.file);
    if (!loaded) {
        outcome.exitCode = kExitFailure;
        return;
    }
    if (loaded->judged.outcome != LoadOutcome::Loaded) {
        std::cerr << o.file << ": " << RefusalMessage(loaded->judged.outcome) << '\n';
        outcome.exitCode = kExitFailure;
        return;
    }
    // The backup is judged as download's OUT is, before anything goes on the line.
    LineLogFile log;
    if ((!o.backup.empty() && !CanSave(o.backup)) || !OpenTrace(o, log)) {
        outcome.exitCode = kExitFailure;
        return;
    }
    Images images{loaded->judged.compact, loaded->judged.extended};
    const int code = o.backup.empty() ? Transact(images, o, log, TransferDirection::Upload)
                                      : UploadWithBackupFirst(images, o, log);
    outcome.exitCode = WithTraceVerdict(code, o, log);
}

void AddTransferOptions(CLI::App* command, TransferOptions& o) {
    command->add_option("--port", o.port, "COM port, mapped as `tessera-cli ports` shows")
        ->capture_default_str();
    command->add_option("--baud", o.baud, "line speed after connecting: " + OfferedSpeeds(", "))
        ->capture_default_str();
    command->add_option("--trace", o.trace,
                        "write a line log to this file: every byte, pause, open and close");
}

}  // namespace

void AddTransferCommands(CLI::App& app, Outcome& outcome) {
    static TransferOptions download;
    static TransferOptions upload;

    auto* down = app.add_subcommand(
        "download", "Download the configuration from a video processor and save it to OUT");
    AddTransferOptions(down, download);
    down->add_option("OUT", download.file, "file to write (.cvx)")->required();
    down->callback([&outcome] { Download(download, outcome); });

    auto* up = app.add_subcommand(
        "upload", "Upload the configuration in IN to a video processor, which then shuts down");
    AddTransferOptions(up, upload);
    up->add_option("--backup", upload.backup,
                   "first download the processor's configuration and save it to this file; "
                   "nothing is uploaded unless that succeeds (exit 3 if not)");
    up->add_option("IN", upload.file, "configuration file to send (.cvx)")->required();
    up->callback([&outcome] { Upload(upload, outcome); });
}

}  // namespace tessera::cli
