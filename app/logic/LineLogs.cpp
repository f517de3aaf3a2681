/*
 * Names, prunes and opens the line logs of transfers. Names are "line-" plus a local date, time
 * and milliseconds in zero-padded fields, then the transfer's word and ".log".
 * FolderLineLogs::Open makes the folder, lists its regular files, removes what LogsToRemove names,
 * then builds the new name from the clock and opens a LineLogFile. A failure at the folder or the
 * file returns a target with error set and no sink. Paths pass between UTF-8 strings and
 * std::filesystem through u8string.
 */
#include "app/logic/LineLogs.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/LineLogFile.h"

namespace tessera {
namespace {

constexpr std::string_view kPrefix = "line-";
constexpr std::string_view kSuffix = ".log";

bool IsLineLog(const std::string& name) {
    // Strictly longer, so a bare "line-.log" is not taken for a log.
    return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) &&
           name.ends_with(kSuffix);
}

// `value` in `width` digits, zeros in front.
std::string Digits(int value, std::size_t width) {
    std::string text = std::to_string(value);
    // Digits(7, 2) gives "07". A value wider than `width` is kept whole: Digits(12345, 4) gives
    // "12345".
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

// Paths are UTF-8 inside tessera, whatever the system's own code page.
std::filesystem::path PathOf(const std::string& utf8) {
    // Constructing from a u8string makes the path read the bytes as UTF-8, not in the narrow
    // native encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string LineLogName(const std::tm& local, int milliseconds, const std::string& what) {
    // tm_year counts from 1900 and tm_mon from 0, so tm_year 126 and tm_mon 11 give "202612".
    return std::string(kPrefix) + Digits(local.tm_year + 1900, 4) + Digits(local.tm_mon + 1, 2) +
           Digits(local.tm_mday, 2) + "-" + Digits(local.tm_hour, 2) + Digits(local.tm_min, 2) +
           Digits(local.tm_sec, 2) + "-" + Digits(milliseconds, 3) + "-" + what +
           std::string(kSuffix);
}

std::vector<std::string> LogsToRemove(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& name) { return !IsLineLog(name); });
    // The fields have fixed widths, so a byte-wise sort is oldest first for four-digit years.
    std::sort(names.begin(), names.end());
    const std::size_t keepOld = kLineLogsKept - 1;  // and the new one makes the count
    // With 12 logs, keepOld is 9 and the 3 oldest at the front are returned. With 5 logs, none are
    // returned.
    names.resize(names.size() > keepOld ? names.size() - keepOld : 0);
    return names;
}

LineLogTarget FolderLineLogs::Open(const std::string& what) {
    LineLogTarget target;
    const std::filesystem::path folder = PathOf(folder_);
    std::error_code error;
    // The comma operator makes create_directories' error the test; a folder that already exists is
    // no error. is_directory then refuses a path that exists as something else.
    if (folder_.empty() || (std::filesystem::create_directories(folder, error), error) ||
        !std::filesystem::is_directory(folder, error)) {
        target.error = folder_ + ": the folder cannot be made";
        return target;
    }
    std::vector<std::string> names;
    // An error in opening or reading the folder ends the listing, and nothing is pruned beyond
    // what was listed.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            names.push_back(Utf8Of(entry.path().filename()));
        }
    }
    for (const std::string& old : LogsToRemove(std::move(names))) {
        std::filesystem::remove(folder / PathOf(old), error);  // a log that stays does no harm
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same `now` as the seconds; `% 1000` keeps the milliseconds within that
    // second.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    const std::tm local = *std::localtime(&seconds);
    target.path =
        Utf8Of(folder / PathOf(LineLogName(local, static_cast<int>(ms.count() % 1000), what)));
    auto file = std::make_unique<LineLogFile>();
    // LineLogFile::Open answers "" on success, otherwise the reason, which is prefixed with the
    // path.
    if (std::string reason = file->Open(target.path); !reason.empty()) {
        target.error = target.path + ": " + reason;
        return target;
    }
    target.sink = std::move(file);
    return target;
}

}  // namespace tessera
