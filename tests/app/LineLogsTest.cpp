// The window's line logs: names that sort by time, the newest ten kept, the folder made when
// missing and a folder that cannot be made said, and the user's choice through the settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "MemorySettings.h"
#include "app/logic/LineLogs.h"

namespace tessera::test {
namespace {

// A folder of its own under the system's temporary folder, removed at the end.
class ScratchFolder {
  public:
    // A random number in the folder name keeps runs that share the temporary folder apart. The
    // destructor removes the folder with everything in it.
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("tessera-logs-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    // Not copyable, so only one object ever removes the folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    // Creates the file, or truncates it, with a single byte.
    void Touch(const std::string& name) const { std::ofstream(path_ / name) << "x"; }
    // Sorted, because directory iteration order is unspecified.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path path_;
};

// Old log names on one fixed day, with `n` as the two-digit seconds, so n=3 gives
// "line-20250101-000003-000-download.log". Names sort in the order of `n` while n is at most 99.
std::string OldLog(int n) {
    return "line-20250101-0000" + std::string(n < 10 ? "0" : "") + std::to_string(n) +
           "-000-download.log";
}

// `tm_year` counts from 1900 and `tm_mon` from 0, so month 10 is written "11". Milliseconds are
// padded to three digits, so 6 becomes "006". The early name with 999 ms still sorts before the
// later one with 0 ms, because the date comes first.
TEST(LineLogs, NamesCarryTheTimeToTheMillisecondAndSortByIt) {
    std::tm early{};
    early.tm_year = 2026 - 1900;
    early.tm_mon = 0;
    early.tm_mday = 2;
    early.tm_hour = 3;
    early.tm_min = 4;
    early.tm_sec = 5;
    EXPECT_EQ(LineLogName(early, 6, "upload"), "line-20260102-030405-006-upload.log");
    std::tm later = early;
    later.tm_mon = 10;
    EXPECT_EQ(LineLogName(later, 999, "download"), "line-20261102-030405-999-download.log");
    EXPECT_LT(LineLogName(early, 999, "upload"), LineLogName(later, 0, "download"));
}

// Room is left for the new log: 9 old logs remove none, 10 remove one, and 12 remove the three
// oldest. Names that do not fit the pattern are ignored, and the oldest come back first although
// they are listed newest first.
TEST(LineLogs, TheOldestGoSoThatTenRemainWithTheNewOne) {
    struct Case {
        int logs;
        int removed;
    };
    for (const Case c : {Case{0, 0}, Case{8, 0}, Case{9, 0}, Case{10, 1}, Case{12, 3}}) {
        SCOPED_TRACE(c.logs);
        std::vector<std::string> names{"notes.txt", "line-.log", "line-x.txt"};
        for (int n = c.logs - 1; n >= 0; --n) {  // the folder's order is not the time's
            names.push_back(OldLog(n));
        }
        std::vector<std::string> expected;
        for (int n = 0; n < c.removed; ++n) {
            expected.push_back(OldLog(n));
        }
        EXPECT_EQ(LogsToRemove(names), expected);
    }
}

// Of twelve old logs, 0 to 2 go. Nine remain beside the new one, and notes.txt is left alone.
TEST(LineLogs, OpeningMakesTheFolderKeepsTheNewestTenAndLeavesOtherFiles) {
    const ScratchFolder scratch;
    for (int n = 0; n < 12; ++n) {
        scratch.Touch(OldLog(n));
    }
    scratch.Touch("notes.txt");
    MemorySettings settings;
    FolderLineLogs logs(settings, scratch.Path().string());
    LineLogTarget target = logs.Open("upload");
    ASSERT_TRUE(target.sink) << target.error;
    target.sink->Append("T 0.000 > X\n");
    // An empty error after writing means the append reached the file.
    EXPECT_EQ(target.sink->WriteError(), "");
    const std::filesystem::path made(target.path);
    EXPECT_EQ(made.parent_path(), scratch.Path());
    EXPECT_TRUE(made.filename().string().ends_with("-upload.log")) << target.path;

    std::vector<std::string> expected;
    for (int n = 3; n < 12; ++n) {
        expected.push_back(OldLog(n));
    }
    expected.push_back(made.filename().string());
    expected.push_back("notes.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scratch.Names(), expected);

    // Both levels of this folder are missing; Open is expected to make them.
    FolderLineLogs deeper(settings, (scratch.Path() / "state" / "tessera").string());
    EXPECT_TRUE(deeper.Open("download").sink);
}

TEST(LineLogs, AFolderThatCannotBeMadeIsSaidAndNoLogIsMade) {
    const ScratchFolder scratch;
    scratch.Touch("taken");
    MemorySettings settings;
    // "taken" is a file, so no folder can be made beneath it.
    const std::string folder = (scratch.Path() / "taken" / "logs").string();
    // An empty folder fails as well, and the error is just the suffix.
    for (const std::string& where : {folder, std::string()}) {
        FolderLineLogs logs(settings, where);
        const LineLogTarget target = logs.Open("download");
        EXPECT_FALSE(target.sink);
        EXPECT_EQ(target.error, where + ": the folder cannot be made");
    }
}

TEST(LineLogs, TheChoiceIsTheUsersSettingAndStartsOff) {
    MemorySettings settings;
    FolderLineLogs logs(settings, "unused");
    EXPECT_FALSE(logs.Keep());
    logs.SetKeep(true);
    // The choice is stored as a boolean under this one key.
    EXPECT_EQ(settings.values, (std::map<std::string, bool>{{"transfers/keepLineLog", true}}));
    // A new object over the same settings reads the stored choice back.
    EXPECT_TRUE(FolderLineLogs(settings, "unused").Keep());
}

}  // namespace
}  // namespace tessera::test
