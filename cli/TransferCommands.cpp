// download and upload: the editor's transfer commands over a real serial line.

#include <algorithm>
#include <array>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/TerminalHost.h"
#include "common/Messages.h"
#include "device/LineLog.h"
#include "device/PortNames.h"
#include "device/Protocol.h"
#include "image/Checksum.h"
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

// Runs `work` on a transaction context over the real line, inside a line log when one was asked
// for, with the first SIGINT, SIGTERM or SIGHUP as a request to stop (`stoppedBy` gets its
// number). Nothing when the log cannot be written (said on stderr), otherwise what `work` returns.
template <typename Result>
std::optional<Result> OnTheLine(Images& images, const TransferOptions& o, int& stoppedBy,
                                const std::function<Result(const TransactionContext&)>& work) {
    SystemSerialBackend backend;
    RealClock clock;
    StopToken stop;
    TerminalHost host;
    const StopOnSignal signals(stop);
    if (o.trace.empty()) {
        const Result result = work({backend, clock, host, images.compact, images.extended, stop});
        stoppedBy = signals.Signal();
        return result;
    }
    LineLogFile file;
    if (const std::string error = file.Open(o.trace); !error.empty()) {
        std::cerr << "tessera-cli: cannot write the line log " << o.trace << ": " << error << '\n';
        return std::nullopt;
    }
    LoggedLine logged(backend, clock, file);
    const Result result =
        work({logged.backend, logged.clock, host, images.compact, images.extended, stop});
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

int Transact(Images& images, const TransferOptions& o, TransferDirection direction) {
    int stoppedBy = 0;
    const auto result =
        OnTheLine<TransactionResult>(images, o, stoppedBy, [&](const TransactionContext& context) {
            return DeviceTransaction(context, o.port, o.baud, direction);
        });
    return result ? ExitCodeOf(*result, stoppedBy) : kExitFailure;
}

void Download(const TransferOptions& o, Outcome& outcome) {
    if (!ValidChoice(o)) {
        outcome.exitCode = kExitUsage;
        return;
    }
    // Known before the transfer, a file that cannot be written costs the user no waiting.
    if (!CanSave(o.file)) {
        outcome.exitCode = kExitFailure;
        return;
    }
    Images images;
    if (const int code = Transact(images, o, TransferDirection::Download); code != kExitOk) {
        outcome.exitCode = code;
        return;
    }
    // The same second check the window makes, on the image the marker selects.
    if (!SelectedImageIntact(images.compact, images.extended)) {
        std::cerr << msg::kChecksumIncorrect << '\n';
        outcome.exitCode = kExitFailure;
        return;
    }
    if (!SaveFile(o.file, ImageToSave(images.compact, images.extended))) {
        outcome.exitCode = kExitFailure;
    }
}

void Upload(const TransferOptions& o, Outcome& outcome) {
    if (!ValidChoice(o)) {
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
    Images images{loaded->judged.compact, loaded->judged.extended};
    if (o.backup.empty()) {
        outcome.exitCode = Transact(images, o, TransferDirection::Upload);
        return;
    }
    int stoppedBy = 0;
    const auto result =
        OnTheLine<BackupUploadResult>(images, o, stoppedBy, [&](const TransactionContext& context) {
            return UploadWithBackup(context, o.port, o.baud,
                                    [&](auto image) { return SaveFile(o.backup, image); });
        });
    if (!result) {
        outcome.exitCode = kExitFailure;  // no line log, so nothing was downloaded or uploaded
        return;
    }
    switch (*result) {
        case BackupUploadResult::Uploaded:
            break;
        case BackupUploadResult::UploadFailed:
            outcome.exitCode = kExitFailure;
            break;
        case BackupUploadResult::Stopped:
            outcome.exitCode = ExitCodeOf(TransactionResult::Stopped, stoppedBy);
            break;
        case BackupUploadResult::BackupFailed:
        case BackupUploadResult::BackupNotSaved:
            std::cerr << msg::kBackupNothingUploaded << '\n';
            outcome.exitCode = kExitBackupFailed;
            break;
    }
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
