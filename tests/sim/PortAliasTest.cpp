// tessera-sim's COMn alias against what a user may already have in the ports folder: their alias
// is left exactly as it was, at start and after the simulator exits; the simulator's own goes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "tests/Unprivileged.h"
#include "tests/sim/SimProcess.h"

namespace tessera::testing {
namespace {

namespace fs = std::filesystem;

// What a folder entry is, down to its inode: a replaced entry differs even with the same target.
struct Entry {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    std::string target;  // for a link
    bool operator==(const Entry&) const = default;
};

Entry Look(const std::string& path) {
    Entry entry;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return entry;
    }
    entry = {true, info.st_dev, info.st_ino, info.st_mode, {}};
    std::error_code error;
    if (S_ISLNK(info.st_mode)) {
        entry.target = fs::read_symlink(path, error).string();
    }
    return entry;
}

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    if (!entry.exists) {
        return out << "(nothing)";
    }
    return out << "mode " << std::oct << entry.mode << std::dec << " inode " << entry.inode
               << (entry.target.empty() ? "" : " -> " + entry.target);
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        names.insert(it->path().filename().string());
    }
    return names;
}

// A pty of the test's own, alive while the object lives.
class LivePty {
  public:
    LivePty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            path_ = ::ptsname(master_);
        }
    }
    ~LivePty() {
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    LivePty(const LivePty&) = delete;
    LivePty& operator=(const LivePty&) = delete;
    const std::string& Path() const { return path_; }

  private:
    int master_ = -1;
    std::string path_;
};

// A /dev/pts/N that no pty holds now: what a killed simulator's alias leads to.
std::string GonePty() {
    for (int n = 4000;; ++n) {
        const std::string path = "/dev/pts/" + std::to_string(n);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            return path;
        }
    }
}

enum class Before {
    Nothing,
    LinkToADevice,
    LinkToAnUnpluggedAdapter,
    LinkToALivePty,
    LinkToAGonePty,
    File,
    Folder
};

struct Row {
    const char* name;
    Before before;
    bool starts;  // false: refused before "ready", the entry untouched
};

const Row kRows[] = {
    {"NoAliasYet", Before::Nothing, true},
    {"AUsersLinkToAnotherDevice", Before::LinkToADevice, false},
    {"AUsersLinkToAnUnpluggedAdapter", Before::LinkToAnUnpluggedAdapter, false},
    {"ALinkToAPtyInUse", Before::LinkToALivePty, false},
    {"ALinkLeftToAPtyThatIsGone", Before::LinkToAGonePty, true},
    {"AUsersFile", Before::File, false},
    {"AUsersFolder", Before::Folder, false},
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class PortAliasAtStart : public ::testing::TestWithParam<Row> {};

TEST_P(PortAliasAtStart, OnlyTheSimulatorsOwnAliasIsMadeAndRemoved) {
    const Row& row = GetParam();
    TempConfigHome home;
    const std::string folder = home.PortsFolder();
    const std::string alias = folder + "/COM1";
    fs::create_directories(folder);
    LivePty live;
    switch (row.before) {
        case Before::Nothing:
            break;
        case Before::LinkToADevice:
            fs::create_symlink("/dev/zero", alias);
            break;
        case Before::LinkToAnUnpluggedAdapter:
            fs::create_symlink("/dev/serial/by-id/usb-tessera-test-adapter-if00-port0", alias);
            break;
        case Before::LinkToALivePty:
            ASSERT_FALSE(live.Path().empty());
            fs::create_symlink(live.Path(), alias);
            break;
        case Before::LinkToAGonePty:
            fs::create_symlink(GonePty(), alias);
            break;
        case Before::File:
            std::ofstream(alias) << "the user's own";
            break;
        case Before::Folder:
            fs::create_directories(alias + "/inside");
            break;
    }
    const Entry before = Look(alias);

    SimProcess sim(home);
    EXPECT_EQ(sim.Ready(), row.starts) << sim.Errors();
    if (sim.Ready()) {
        EXPECT_EQ(Look(alias).target, sim.DevicePath());
        EXPECT_EQ(sim.Stop(SIGTERM), 0) << sim.Errors();
        EXPECT_FALSE(Look(alias).exists) << Look(alias);
        EXPECT_EQ(Names(folder), std::set<std::string>{});
        return;
    }
    EXPECT_EQ(sim.Stop(SIGTERM), 1);
    const std::string& said = sim.Errors();
    EXPECT_NE(said.find("tessera-sim: " + alias + " already exists ("), std::string::npos) << said;
    EXPECT_NE(said.find("--com N"), std::string::npos) << said;
    EXPECT_NE(said.find("--ports-dir DIR"), std::string::npos) << said;
    EXPECT_EQ(Look(alias), before);
    EXPECT_EQ(Names(folder), std::set<std::string>{"COM1"});
    if (row.before == Before::File) {
        std::ifstream in(alias);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text, "the user's own");
    }
}

// Each case by its name in words.
template <typename Case>
std::string NameOf(const ::testing::TestParamInfo<Case>& tested) {
    return tested.param.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, PortAliasAtStart, ::testing::ValuesIn(kRows), NameOf<Row>);

// What a user may do to the alias while the simulator runs; the simulator must keep off it.
struct Change {
    const char* name;
    std::function<void(const std::string& alias)> make;
};

const Change kChanges[] = {
    {"RepointedToAnotherDevice",
     [](const std::string& alias) {
         // As `ln -sfn` does it: a new link renamed over the old one.
         fs::create_symlink("/dev/zero", alias + ".new");
         fs::rename(alias + ".new", alias);
     }},
    {"ReplacedByAFile",
     [](const std::string& alias) {
         fs::remove(alias);
         std::ofstream(alias) << "the user's own";
     }},
    {"Removed", [](const std::string& alias) { fs::remove(alias); }},
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

class PortAliasChangedWhileRunning : public ::testing::TestWithParam<Change> {};

TEST_P(PortAliasChangedWhileRunning, TheUsersChangeStaysAfterExit) {
    TempConfigHome home;
    const std::string alias = home.PortsFolder() + "/COM1";
    SimProcess sim(home);
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    GetParam().make(alias);
    const Entry changed = Look(alias);
    EXPECT_EQ(sim.Stop(SIGTERM), 0) << sim.Errors();
    EXPECT_EQ(Look(alias), changed);
    EXPECT_EQ(sim.Errors(), "");
    // Nothing of the simulator's own is left beside it.
    EXPECT_EQ(Names(home.PortsFolder()).size(), changed.exists ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Changes, PortAliasChangedWhileRunning, ::testing::ValuesIn(kChanges),
                         NameOf<Change>);

// A simulator killed outright leaves its link; the next one on that port takes it over, whether
// or not the system gives it the same pty again.
TEST(PortAliasOfAKilledSimulator, IsTakenOverByTheNextOne) {
    TempConfigHome home;
    const std::string alias = home.PortsFolder() + "/COM1";
    {
        SimProcess killed(home);
        ASSERT_TRUE(killed.Ready()) << killed.Errors();
        ASSERT_EQ(killed.Stop(SIGKILL), 128 + SIGKILL);
    }
    ASSERT_TRUE(Look(alias).exists);
    SimProcess next(home);
    ASSERT_TRUE(next.Ready()) << next.Errors();
    EXPECT_EQ(Look(alias).target, next.DevicePath());
    EXPECT_EQ(next.Stop(SIGTERM), 0) << next.Errors();
    EXPECT_FALSE(Look(alias).exists);
}

TEST(PortAliasAsAnOrdinaryUser, TheTablesPassForNobodyToo) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "not root: the tables above already ran as an ordinary user";
    }
    if (!test::NobodyIds()) {
        GTEST_SKIP() << "there is no user nobody here";
    }
    std::string output;
    const int code = test::RerunAsNobody("*PortAlias*:-PortAliasAsAnOrdinaryUser.*", output);
    if (code == 125) {
        GTEST_SKIP() << "cannot become the user nobody here";
    }
    if (code == 127) {
        GTEST_SKIP() << "nobody cannot run this test program (a folder on its path is closed)";
    }
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
    const auto passed = output.find("[  PASSED  ]");
    std::cout << "As nobody: "
              << (passed == std::string::npos ? "no verdict" : output.substr(passed, 22)) << '\n';
}

}  // namespace
}  // namespace tessera::testing
