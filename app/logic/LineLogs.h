#pragma once
// The line logs of the window's transfers: one file a transfer in one folder, named by its time so
// that names sort oldest first, the newest ten kept, and whether the user keeps them at all.

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "device/LineLog.h"
#include "platform/SettingsStore.h"

namespace tessera {

inline constexpr std::size_t kLineLogsKept = 10;
// Remembered between runs: a technician who needs logs needs them for every transfer.
inline constexpr const char* kKeepLineLogKey = "transfers/keepLineLog";

// A transfer's line log: where its text goes and the file's name, or why there is none.
struct LineLogTarget {
    std::unique_ptr<LineLogSink> sink;  // nothing when it could not be made
    std::string path;
    std::string error;
};

// "line-20261213-093912-042-download.log": a transfer ("download", "upload") at that local time.
std::string LineLogName(const std::tm& local, int milliseconds, const std::string& what);

// Of the file names in the folder, the logs to remove before a new one is made, oldest first, so
// that kLineLogsKept remain with it. Files that are not line logs are never named.
std::vector<std::string> LogsToRemove(std::vector<std::string> names);

// Where the window's transfers keep their line logs, and the user's choice to keep them.
class LineLogStore {
  public:
    virtual ~LineLogStore() = default;
    virtual bool Keep() const = 0;
    virtual void SetKeep(bool keep) = 0;
    // A new log for a transfer ("download", "upload").
    virtual LineLogTarget Open(const std::string& what) = 0;
};

// Logs as files in `folder` (UTF-8; made when missing), the choice in `settings`.
class FolderLineLogs final : public LineLogStore {
  public:
    FolderLineLogs(SettingsStore& settings, std::string folder)
        : settings_(settings), folder_(std::move(folder)) {}
    bool Keep() const override { return settings_.ReadBool(kKeepLineLogKey, false); }
    void SetKeep(bool keep) override { settings_.WriteBool(kKeepLineLogKey, keep); }
    LineLogTarget Open(const std::string& what) override;

  private:
    SettingsStore& settings_;
    std::string folder_;
};

}  // namespace tessera
