// Everything a save can meet at its path, through every command that writes a file: convert,
// import, download's save, the window's Save, upload's backup, and the three line logs
// (tessera-cli's --trace, tessera-sim's --trace and the log file the window writes). Each case
// checks the outcome, what stands at the path afterwards (its bytes, owner and mode), that a
// link's target is untouched when refused, and that nothing else was left in its folder. The table
// runs as whoever runs the tests; run as root, it runs once more as the ordinary user nobody,
// for whom permissions count.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/logic/ControlIds.h"
#include "app/logic/EditorWindow.h"
#include "common/Messages.h"
#include "device/LineLogFormat.h"
#include "image/ConfigFile.h"
#include "image/SampleImage.h"
#include "platform/LineLogFile.h"
#include "tests/Unprivileged.h"
#include "tests/app/FakeEditorView.h"
#include "tests/e2e/Programs.h"

namespace tessera::e2e {
namespace {

namespace fs = std::filesystem;

enum class Target {
    RegularFile,
    MissingFile,
    DanglingLink,
    LinkLoop,
    Folder,
    NamedPipe,
    DeviceNode,
    ReadOnlyFile,
    ReadOnlyFolder,
    FullFileSystem,
    AnotherUsersFile,
    Terminal,
    ForeignLinkInStickyFolder,
};
enum class Command { Convert, Import, Download, WindowSave, Backup, CliTrace, SimTrace, LogFile };

// The line logs replace what stands at their path with a log, not with a configuration.
bool IsLog(Command command) {
    return command == Command::CliTrace || command == Command::SimTrace ||
           command == Command::LogFile;
}

const char* Name(Target target) {
    switch (target) {
        case Target::RegularFile:
            return "RegularFile";
        case Target::MissingFile:
            return "MissingFile";
        case Target::DanglingLink:
            return "DanglingLink";
        case Target::LinkLoop:
            return "LinkLoop";
        case Target::Folder:
            return "Folder";
        case Target::NamedPipe:
            return "NamedPipe";
        case Target::DeviceNode:
            return "DeviceNode";
        case Target::ReadOnlyFile:
            return "ReadOnlyFile";
        case Target::ReadOnlyFolder:
            return "ReadOnlyFolder";
        case Target::FullFileSystem:
            return "FullFileSystem";
        case Target::AnotherUsersFile:
            return "AnotherUsersFile";
        case Target::Terminal:
            return "Terminal";
        case Target::ForeignLinkInStickyFolder:
            return "ForeignLinkInStickyFolder";
    }
    return "?";
}

const char* Name(Command command) {
    switch (command) {
        case Command::Convert:
            return "Convert";
        case Command::Import:
            return "Import";
        case Command::Download:
            return "Download";
        case Command::WindowSave:
            return "WindowSave";
        case Command::Backup:
            return "Backup";
        case Command::CliTrace:
            return "CliTrace";
        case Command::SimTrace:
            return "SimTrace";
        case Command::LogFile:
            return "LogFile";
    }
    return "?";
}

// Case names and failure reports print the words.
void PrintTo(Target target, std::ostream* out) {
    *out << Name(target);
}
void PrintTo(Command command, std::ostream* out) {
    *out << Name(command);
}

// The root half hands the nobody half a small file system it may fill, through this variable.
constexpr const char* kFullFsVariable = "TESSERA_TEST_SMALL_FS";
constexpr const char* kSmallFsOptions = "size=128k,mode=1777";
constexpr mode_t kOldMode = 0640;
constexpr std::string_view kLogLine = "a line of the log\n";
const Bytes kOldBytes(5000, 0x5A);  // what stood there before: no configuration at all

bool Root() {
    return ::geteuid() == 0;
}

// What stands at a path, in enough detail to see any change.
struct Standing {
    bool exists = false;
    mode_t type = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    dev_t device = 0;  // a device node's number
    Bytes bytes;       // a regular file's
    std::string link;  // a symbolic link's
    bool operator==(const Standing&) const = default;
};

Standing Look(const std::string& path) {
    Standing s;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return s;
    }
    s.exists = true;
    s.type = info.st_mode & S_IFMT;
    s.mode = info.st_mode & 07777;
    s.uid = info.st_uid;
    s.gid = info.st_gid;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        s.device = info.st_rdev;
    } else if (S_ISREG(info.st_mode)) {
        s.bytes = ReadFile(path);
    } else if (S_ISLNK(info.st_mode)) {
        s.link = fs::read_symlink(path).string();
    }
    return s;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A small tmpfs of our own (root only), removed with everything on it at the end.
class SmallFileSystem {
  public:
    explicit SmallFileSystem(const std::string& mountPoint) : path_(mountPoint) {
        ::mkdir(path_.c_str(), 0755);
        if (::mount("tessera-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    kSmallFsOptions) == 0) {
            mounted_ = true;
        } else {
            error_ = std::strerror(errno);
        }
    }
    ~SmallFileSystem() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }
    const std::string& Error() const { return error_; }

  private:
    std::string path_;
    bool mounted_ = false;
    std::string error_;
};

// Fills the file system `folder` is on, so that not one more page fits.
void Fill(const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<std::uint8_t> chunk(512, 0xF0);
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::close(fd);
}

struct Outcome {
    bool saved = false;
    std::string said;  // stderr of the command, or the window's message
};

class SaveTarget : public ::testing::TestWithParam<std::tuple<Target, Command>> {
  protected:
    void SetUp() override {
        ::umask(022);
        const CompactImage sample = MakeSampleCompactImage(3);
        WriteFile(in_, Bytes(sample.begin(), sample.end()));
        folder_ = home_.File("place");
        ASSERT_EQ(::mkdir(folder_.c_str(), 0755), 0);
    }
    void TearDown() override {
        ::chmod(folder_.c_str(), 0755);  // so the scratch folder can go
        if (!filler_.empty()) {
            ::unlink(filler_.c_str());
        }
        if (terminal_ >= 0) {
            ::close(terminal_);
        }
    }

    // Makes the target; false (with the test skipped) when this system cannot have it.
    void Prepare(Target target);
    Outcome Run(Command command);
    Bytes ExpectedBytes(Command command);

    TestHome home_;
    const std::string in_ = home_.File("in.cvx");
    std::string folder_;  // where the target lives
    std::string path_;    // what the command is given
    std::string lands_;   // the file a successful save writes
    std::string filler_;
    std::optional<SmallFileSystem> smallFs_;
    int terminal_ = -1;  // the controlling side of a pseudo-terminal the path leads to
};

void SaveTarget::Prepare(Target target) {
    path_ = folder_ + "/out.cvx";
    lands_ = path_;
    const auto old = [this] {
        WriteFile(path_, kOldBytes);
        ASSERT_EQ(::chmod(path_.c_str(), kOldMode), 0);
    };
    switch (target) {
        case Target::RegularFile:
            old();
            return;
        case Target::MissingFile:
            return;
        case Target::DanglingLink:
            lands_ = folder_ + "/made.cvx";
            ASSERT_EQ(::symlink("made.cvx", path_.c_str()), 0);
            return;
        case Target::LinkLoop:
            ASSERT_EQ(::symlink("loop.cvx", path_.c_str()), 0);
            ASSERT_EQ(::symlink("out.cvx", (folder_ + "/loop.cvx").c_str()), 0);
            return;
        case Target::Folder:
            ASSERT_EQ(::mkdir(path_.c_str(), 0755), 0);
            WriteFile(path_ + "/inside", kOldBytes);
            return;
        case Target::NamedPipe:
            ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
            return;
        case Target::DeviceNode:
            if (!Root()) {
                // Only root makes device nodes; a link to one is met after its links all the same.
                ASSERT_EQ(::symlink("/dev/null", path_.c_str()), 0);
            } else if (::mknod(path_.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
                GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
            }
            return;
        case Target::ReadOnlyFile:
            old();
            ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
            return;
        case Target::ReadOnlyFolder:
            old();
            ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
            return;
        case Target::FullFileSystem: {
            std::string room;
            if (const char* handed = std::getenv(kFullFsVariable); handed != nullptr) {
                room = handed;
            } else if (Root()) {
                smallFs_.emplace(home_.File("small"));
                if (!smallFs_->Mounted()) {
                    GTEST_SKIP() << "cannot mount a small tmpfs here: " << smallFs_->Error();
                }
                room = smallFs_->Path();
            } else {
                GTEST_SKIP() << "a full file system needs a tmpfs mount, which needs root; the "
                                "root run of this table covers it";
            }
            std::string pattern = room + "/place-XXXXXX";
            ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
            ::rmdir(folder_.c_str());
            folder_ = pattern;
            path_ = lands_ = folder_ + "/out.cvx";
            old();
            filler_ = room + "/filler-" + std::to_string(::getpid());
            Fill(filler_);
            return;
        }
        case Target::AnotherUsersFile: {
            const auto nobody = test::NobodyIds();
            if (!Root() || !nobody) {
                GTEST_SKIP() << "only root can make a file that belongs to another user";
            }
            old();
            ASSERT_EQ(::chown(path_.c_str(), nobody->uid, nobody->gid), 0);
            return;
        }
        case Target::Terminal: {
            terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(terminal_, 0) << std::strerror(errno);
            ASSERT_EQ(::grantpt(terminal_), 0);
            ASSERT_EQ(::unlockpt(terminal_), 0);
            ASSERT_EQ(::symlink(::ptsname(terminal_), path_.c_str()), 0);
            return;
        }
        case Target::ForeignLinkInStickyFolder: {
            // A shared folder like /tmp, where another user planted a link to the user's file.
            const auto nobody = test::NobodyIds();
            if (!Root() || !nobody) {
                GTEST_SKIP() << "only root can make a link that belongs to another user";
            }
            ASSERT_EQ(::chmod(folder_.c_str(), 01777), 0);
            lands_ = home_.File("victim.cvx");
            WriteFile(lands_, kOldBytes);
            ASSERT_EQ(::chmod(lands_.c_str(), kOldMode), 0);
            ASSERT_EQ(::symlink(lands_.c_str(), path_.c_str()), 0);
            ASSERT_EQ(::lchown(path_.c_str(), nobody->uid, nobody->gid), 0);
            return;
        }
    }
}

Outcome SaveTarget::Run(Command command) {
    const auto cli = [this](const std::vector<std::string>& args) {
        const CliResult result = RunCli(home_, args);
        return Outcome{result.exitCode == 0, result.err};
    };
    switch (command) {
        case Command::Convert:
            return cli({"convert", in_, path_});
        case Command::Import:
            return cli({"import", in_, in_, path_, "--copy", "1:2"});
        case Command::Download: {
            Simulator sim(home_, {"--model", "2", "--image", in_});
            if (!sim.Ready()) {
                ADD_FAILURE() << "the simulator did not start: " << sim.Errors();
                return {};
            }
            return cli({"download", "--port", "COM1", "--baud", "57600", path_});
        }
        case Command::Backup: {
            Simulator sim(home_, {"--model", "2", "--image", in_});
            if (!sim.Ready()) {
                ADD_FAILURE() << "the simulator did not start: " << sim.Errors();
                return {};
            }
            return cli({"upload", "--port", "COM1", "--baud", "57600", "--backup", path_, in_});
        }
        case Command::CliTrace: {
            // No processor answers: the transfer fails, but only after its log was made.
            const CliResult result =
                RunCli(home_, {"download", "--port", "COM9", "--baud", "57600", "--trace", path_,
                               home_.File("unanswered.cvx")});
            const bool logged =
                result.exitCode == 1 && result.err.find("the line log") == std::string::npos;
            return {logged, result.err};
        }
        case Command::SimTrace: {
            Simulator sim(home_, {"--trace", path_});
            if (!sim.Ready()) {
                return {false, sim.Errors()};
            }
            const int code = sim.Stop();
            return {code == 0, sim.Errors()};
        }
        case Command::LogFile: {
            LineLogFile log;
            if (std::string error = log.Open(path_); !error.empty()) {
                return {false, error};
            }
            log.Append(kLogLine);
            return {log.WriteError().empty(), log.WriteError()};
        }
        case Command::WindowSave: {
            test::FakeEditorView view;
            EditorWindow window{view, test::NoLine};
            window.OnInitDialog();
            view.openAnswers.push_back(in_);
            window.OnCommand(ctl::kLoad);
            if (!view.messages.empty()) {
                ADD_FAILURE() << "the window did not load " << in_ << ": " << view.messages[0].text;
                return {};
            }
            view.saveAnswers.push_back(path_);
            window.OnCommand(ctl::kSave);
            return {view.messages.empty(), view.messages.empty() ? "" : view.messages[0].text};
        }
    }
    return {};
}

// What the command writes to a plain new file: the bytes a save must put in place.
Bytes SaveTarget::ExpectedBytes(Command command) {
    const Bytes input = ReadFile(in_);
    switch (command) {
        case Command::Convert: {
            const JudgedFile judged = JudgeConfigurationFile(input);
            return Bytes(judged.extended.begin(), judged.extended.end());
        }
        case Command::Import: {
            const std::string plain = home_.File("plain.cvx");
            EXPECT_EQ(RunCli(home_, {"import", in_, in_, plain, "--copy", "1:2"}).exitCode, 0);
            return ReadFile(plain);
        }
        case Command::Download:  // a compact unit's image comes back byte for byte
        case Command::Backup:
        case Command::WindowSave:
            return input;
        case Command::CliTrace:
        case Command::SimTrace:  // a log's opening line; what follows depends on the moment
            return Bytes(line_log::kHeader.begin(), line_log::kHeader.end());
        case Command::LogFile:
            return Bytes(kLogLine.begin(), kLogLine.end());
    }
    return {};
}

struct Expected {
    bool saved = true;
    std::string reason;    // when refused: the reason given after the path
    bool oldFile = false;  // a regular file stood there and still does
};

Expected Expect(Target target, const std::string& folder) {
    switch (target) {
        case Target::RegularFile:
        case Target::MissingFile:
        case Target::DanglingLink:
        case Target::AnotherUsersFile:
            return {};
        case Target::LinkLoop:
            return {false, "Too many levels of symbolic links"};
        case Target::Folder:
            return {false, "Is a directory"};
        case Target::NamedPipe:
            return {false, "Not a regular file (a named pipe)"};
        case Target::DeviceNode:
            return {false, "Not a regular file (a character device)"};
        case Target::ReadOnlyFile:  // root may write what the system lets it
            return Root() ? Expected{} : Expected{false, "Permission denied", true};
        case Target::ReadOnlyFolder:
            return Root() ? Expected{}
                          : Expected{false,
                                     "No new file can be made in the folder " + folder +
                                         ": Permission denied",
                                     true};
        case Target::FullFileSystem:
            return {false, "No space left on device", true};
        case Target::Terminal:
            return {false, "Not a regular file (a character device)"};
        case Target::ForeignLinkInStickyFolder:
            return {false, std::string("Permission denied (") + msg::kForeignLinkNotFollowed + ")"};
    }
    return {};
}

std::string RefusalText(Command command, const std::string& path, const Expected& expected) {
    switch (command) {
        case Command::WindowSave:
            return std::string(msg::kCannotSave) + "\n" + path + "\n\n" + expected.reason + ".\n" +
                   (expected.oldFile ? msg::kSaveNothingWritten : msg::kSaveNoFileWritten);
        case Command::CliTrace:
            return "tessera-cli: cannot write the line log " + path + ": " + expected.reason + "\n";
        case Command::SimTrace:
            return "tessera-sim: " + path + ": " + expected.reason + "\n";
        case Command::LogFile:
            return expected.reason;
        default:
            return "tessera-cli: cannot write " + path + ": " + expected.reason + "\n";
    }
}

TEST_P(SaveTarget, EndsAsItShouldAndLeavesNothingElse) {
    const auto [target, command] = GetParam();
    Prepare(target);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const Expected expected = Expect(target, folder_);
    const Bytes fresh = expected.saved ? ExpectedBytes(command) : Bytes{};
    const Standing before = Look(path_);
    const Standing landsBefore = Look(lands_);
    std::vector<std::string> entries = Entries(folder_);

    const Outcome outcome = Run(command);

    if (!expected.saved) {
        EXPECT_FALSE(outcome.saved);
        const std::string text = RefusalText(command, path_, expected);
        // import says what it imported before it comes to the save, and a backup that cannot be
        // saved after its download is followed by the word that nothing was uploaded
        EXPECT_NE(outcome.said.find(text), std::string::npos)
            << "said:     " << outcome.said << "\nexpected: " << text;
        EXPECT_TRUE(Look(path_) == before) << "what stood at the path changed";
        EXPECT_EQ(Look(path_).bytes, before.bytes);
        EXPECT_TRUE(Look(lands_) == landsBefore) << "what the path leads to changed";
    } else {
        EXPECT_TRUE(outcome.saved) << outcome.said;
        const Standing now = Look(lands_);
        EXPECT_EQ(now.type, static_cast<mode_t>(S_IFREG));
        if (IsLog(command)) {
            EXPECT_TRUE(now.bytes.size() >= fresh.size() &&
                        std::equal(fresh.begin(), fresh.end(), now.bytes.begin()))
                << "the log does not begin with its first line";
        } else {
            EXPECT_EQ(now.bytes, fresh);
        }
        if (landsBefore.exists) {  // the old file's owner, group and mode carry over
            EXPECT_EQ(now.mode, landsBefore.mode);
            EXPECT_EQ(now.uid, landsBefore.uid);
            EXPECT_EQ(now.gid, landsBefore.gid);
        } else {  // a new file, as a plain create makes one
            EXPECT_EQ(now.mode, 0644u);
            EXPECT_EQ(now.uid, ::geteuid());
            EXPECT_EQ(now.gid, ::getegid());
            entries.push_back(fs::path(lands_).filename().string());
            std::sort(entries.begin(), entries.end());
        }
        if (lands_ != path_) {
            EXPECT_TRUE(Look(path_) == before) << "the link itself stays as it was";
        }
    }
    EXPECT_EQ(Entries(folder_), entries) << "nothing else is left in " << folder_;
    if (target == Target::Folder) {
        EXPECT_EQ(ReadFile(path_ + "/inside"), kOldBytes);
    }
}

std::string CaseName(const ::testing::TestParamInfo<SaveTarget::ParamType>& info) {
    return std::string(Name(std::get<0>(info.param))) + "Via" + Name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    SaveTargets, SaveTarget,
    ::testing::Combine(::testing::Values(Target::RegularFile, Target::MissingFile,
                                         Target::DanglingLink, Target::LinkLoop, Target::Folder,
                                         Target::NamedPipe, Target::DeviceNode,
                                         Target::ReadOnlyFile, Target::ReadOnlyFolder,
                                         Target::FullFileSystem, Target::AnotherUsersFile,
                                         Target::Terminal, Target::ForeignLinkInStickyFolder),
                       ::testing::Values(Command::Convert, Command::Import, Command::Download,
                                         Command::WindowSave, Command::Backup, Command::CliTrace,
                                         Command::SimTrace, Command::LogFile)),
    CaseName);

TEST(SaveTargetsAsAnOrdinaryUser, TheWholeTablePassesForNobodyToo) {
    if (!Root()) {
        GTEST_SKIP() << "not root: the table above already ran as an ordinary user";
    }
    if (!test::NobodyIds()) {
        GTEST_SKIP() << "cannot run the table as an ordinary user: there is no user nobody here";
    }
    // A small file system nobody may fill, for its full-file-system row.
    std::string room = (fs::temp_directory_path() / "tessera-small-XXXXXX").string();
    ASSERT_NE(::mkdtemp(room.data()), nullptr);
    ::chmod(room.c_str(), 0755);
    std::optional<SmallFileSystem> small;
    small.emplace(room + "/fs");
    if (small->Mounted()) {
        ::setenv(kFullFsVariable, small->Path().c_str(), 1);
    } else {
        std::cout << "No small tmpfs for nobody's full-file-system row (" << small->Error()
                  << "): that row is skipped.\n";
    }
    std::string output;
    const int code = test::RerunAsNobody("SaveTargets/*", output);
    ::unsetenv(kFullFsVariable);
    small.reset();
    fs::remove_all(room);
    if (code == 125) {
        GTEST_SKIP() << "cannot become the user nobody here";
    }
    if (code == 127) {
        GTEST_SKIP() << "nobody cannot run this test program (a folder on its path is closed "
                        "to other users), so the table ran as root only";
    }
    EXPECT_EQ(code, 0) << output;
    // The verdict, so the log shows that this half ran (in words that do not read as a skip of
    // this test itself).
    // gtest's summary lines: the tag, then a number of tests.
    const auto count = [&output](const std::string& tag) {
        for (auto at = output.find(tag); at != std::string::npos; at = output.find(tag, at + 1)) {
            if (std::isdigit(static_cast<unsigned char>(output[at + tag.size()])) != 0) {
                return std::atoi(output.c_str() + at + tag.size());
            }
        }
        return 0;
    };
    std::cout << "As nobody: " << count("[  PASSED  ] ") << " cases passed, "
              << count("[  SKIPPED ] ") << " left out (rows only root can make)\n"
              << std::flush;
}

}  // namespace
}  // namespace tessera::e2e
