// The editor's line log and the simulator's trace of the same exchanges agree byte for byte on
// what crossed the line each way, so a user's log can be read beside a developer's trace.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/SampleImage.h"
#include "tests/e2e/Programs.h"

namespace tessera::e2e {
namespace {

struct Crossed {
    Bytes editor;  // what the editor sent
    Bytes unit;    // what the processor sent
};

bool IsHexByte(const std::string& token) {
    return token.size() == 2 && std::isxdigit(static_cast<unsigned char>(token[0])) != 0 &&
           std::isxdigit(static_cast<unsigned char>(token[1])) != 0;
}

// Appends the bytes of every "editor" and "unit" line of the log at `path` to `crossed`.
void ReadLog(const std::string& path, Crossed& crossed) {
    std::ifstream log(path);
    ASSERT_TRUE(log) << path;
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream words(line);
        std::string time;
        std::string who;
        words >> time >> who;
        Bytes* into = who == "editor" ? &crossed.editor : who == "unit" ? &crossed.unit : nullptr;
        if (into == nullptr) {
            continue;
        }
        EXPECT_EQ(line.find("garbled"), std::string::npos) << line;
        std::string token;
        while (words >> token && IsHexByte(token)) {
            into->push_back(static_cast<std::uint8_t>(std::stoi(token, nullptr, 16)));
        }
    }
}

TEST(LineLog, EditorsLogAndSimulatorsTraceAgreeOnEveryByte) {
    TestHome home;
    const std::string held = home.File("held.cvx");
    const CompactImage image = MakeSampleCompactImage(5);
    WriteFile(held, Bytes(image.begin(), image.end()));
    Simulator sim(home, {"--model", "1", "--image", held, "--trace", home.File("sim.log")});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();

    const CliResult down = RunCli(home, {"download", "--baud", "57600", "--trace",
                                         home.File("down.log"), home.File("out.cvx")});
    ASSERT_EQ(down.exitCode, 0) << down.err;
    const CliResult up = RunCli(
        home, {"upload", "--baud", "57600", "--trace", home.File("up.log"), home.File("out.cvx")});
    ASSERT_EQ(up.exitCode, 0) << up.err;
    EXPECT_EQ(sim.Stop(), 0) << sim.Errors();

    Crossed editorSide;
    ReadLog(home.File("down.log"), editorSide);
    ReadLog(home.File("up.log"), editorSide);
    Crossed unitSide;
    ReadLog(home.File("sim.log"), unitSide);
    // A compact image goes each way once, with the requests and replies around it.
    EXPECT_GT(editorSide.editor.size(), image.size());
    EXPECT_GT(editorSide.unit.size(), image.size());
    EXPECT_EQ(editorSide.editor, unitSide.editor);
    EXPECT_EQ(editorSide.unit, unitSide.unit);
}

TEST(LineLog, NamesThePortItsSpeedAndWhyAnOpenFailed) {
    TestHome home;
    const CliResult down = RunCli(home, {"download", "--port", "COM7", "--trace",
                                         home.File("down.log"), home.File("out.cvx")});
    EXPECT_EQ(down.exitCode, 1);
    std::ifstream log(home.File("down.log"));
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("# open COM7 failed: "), std::string::npos) << text;
    // Nothing reaches a port that did not open, but the pauses still run and show.
    EXPECT_EQ(text.find("editor"), std::string::npos) << text;
    EXPECT_NE(text.find("# pause 1000 ms (lasted "), std::string::npos) << text;
}

// A log asked for but not writable stops every transfer before the line is touched: a failure,
// with a backup upload as much as any other.
TEST(LineLog, ALogThatCannotBeWrittenFailsTheTransfer) {
    TestHome home;
    const CompactImage image = MakeSampleCompactImage(5);
    WriteFile(home.File("in.cvx"), Bytes(image.begin(), image.end()));
    const std::string log = home.File("missing/line.log");
    const std::vector<std::vector<std::string>> runs = {
        {"download", "--trace", log, home.File("out.cvx")},
        {"upload", "--trace", log, home.File("in.cvx")},
        {"upload", "--backup", home.File("backup.cvx"), "--trace", log, home.File("in.cvx")},
    };
    for (const auto& args : runs) {
        const CliResult run = RunCli(home, args);
        EXPECT_EQ(run.exitCode, 1) << args[1];
        EXPECT_NE(run.err.find("cannot write the line log"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(home.File("out.cvx")));
    EXPECT_FALSE(std::filesystem::exists(home.File("backup.cvx")));
}

// Two roles on one file would destroy it: a log over IN or OUT, a backup over IN or the log. Each
// is refused as a usage error before the line is touched, and nothing is written or made.
struct SharedFile {
    const char* name;
    std::vector<std::string> args;  // "IN" stands for the configuration, "K" for a file not made
    const char* roles;              // the two roles the refusal names
};

void PrintTo(const SharedFile& c, std::ostream* out) {
    *out << c.name;
}

class OneFileForTwoRoles : public ::testing::TestWithParam<SharedFile> {};

TEST_P(OneFileForTwoRoles, IsRefusedBeforeTheLineAndChangesNothing) {
    const SharedFile c = GetParam();
    TestHome home;
    const CompactImage image = MakeSampleCompactImage(5);
    const Bytes in(image.begin(), image.end());
    WriteFile(home.File("in.cvx"), in);
    std::filesystem::create_symlink(home.File("in.cvx"), home.File("link.cvx"));
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
        args.push_back(arg == "IN"     ? home.File("in.cvx")
                       : arg == "K"    ? home.File("k.cvx")
                       : arg == "LINK" ? home.File("link.cvx")
                                       : arg);
    }
    const CliResult run = RunCli(home, args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(std::string(c.roles) + " name the same file"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Failed"), std::string::npos) << "the line was used: " << run.err;
    EXPECT_EQ(ReadFile(home.File("in.cvx")), in);
    EXPECT_FALSE(FileExists(home.File("k.cvx")));
}

INSTANTIATE_TEST_SUITE_P(
    LineLog, OneFileForTwoRoles,
    ::testing::Values(
        SharedFile{"UploadLogOverIn", {"upload", "--trace", "IN", "IN"}, "IN and --trace"},
        SharedFile{
            "DownloadLogOverOutToBeMade", {"download", "--trace", "K", "K"}, "OUT and --trace"},
        SharedFile{
            "DownloadLogOverExistingOut", {"download", "--trace", "IN", "IN"}, "OUT and --trace"},
        SharedFile{"DownloadLogThroughALinkToOut",
                   {"download", "--trace", "LINK", "IN"},
                   "OUT and --trace"},
        SharedFile{"BackupOverIn", {"upload", "--backup", "IN", "IN"}, "IN and --backup"},
        SharedFile{"BackupOverTheLog",
                   {"upload", "--backup", "K", "--trace", "K", "IN"},
                   "--backup and --trace"}),
    [](const auto& param) { return std::string(param.param.name); });

// A backup that could not be saved is known before the processor is asked for it.
TEST(LineLog, ABackupThatCannotBeSavedIsRefusedBeforeTheLine) {
    TestHome home;
    const CompactImage image = MakeSampleCompactImage(5);
    WriteFile(home.File("in.cvx"), Bytes(image.begin(), image.end()));
    const CliResult run =
        RunCli(home, {"upload", "--backup", home.File("missing/b.cvx"), home.File("in.cvx")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tessera-cli: cannot write " + home.File("missing/b.cvx") + ": The folder " +
                           home.File("missing") + " does not exist\n");
}

// The simulator's trace may not replace the image it serves.
TEST(LineLog, TheSimulatorsTraceIsNeverItsImage) {
    TestHome home;
    const CompactImage image = MakeSampleCompactImage(5);
    const Bytes held(image.begin(), image.end());
    WriteFile(home.File("held.cvx"), held);
    Simulator sim(
        home, {"--model", "1", "--image", home.File("held.cvx"), "--trace", home.File("held.cvx")});
    EXPECT_FALSE(sim.Ready());
    EXPECT_NE(sim.Errors().find("give it its own name"), std::string::npos) << sim.Errors();
    EXPECT_EQ(ReadFile(home.File("held.cvx")), held);
}

// A log that fills its disk part way is said, and the download that went through exits 4 with
// its file saved; the log keeps what it could hold.
TEST(LineLog, ALogThatFillsItsDiskIsSaidAndExitsFour) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a small file system of the test's own needs root to mount";
    }
    TestHome home;
    const std::string room = home.File("small");
    ::mkdir(room.c_str(), 0755);
    // Room for the log's first lines, not for a whole download's.
    if (::mount("tessera-test", room.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    }
    const CompactImage image = MakeSampleCompactImage(5);
    WriteFile(home.File("held.cvx"), Bytes(image.begin(), image.end()));
    Simulator sim(home, {"--model", "1", "--image", home.File("held.cvx")});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const std::string log = room + "/line.log";
    const CliResult down =
        RunCli(home, {"download", "--baud", "57600", "--trace", log, home.File("out.cvx")});
    const auto logSize = std::filesystem::file_size(log);
    ::umount2(room.c_str(), MNT_DETACH);
    EXPECT_EQ(down.exitCode, 4) << down.err;
    EXPECT_NE(down.err.find("The line log " + log + " is incomplete: No space left on device"),
              std::string::npos)
        << down.err;
    EXPECT_EQ(ReadFile(home.File("out.cvx")), Bytes(image.begin(), image.end()));
    EXPECT_GT(logSize, 0u);
}

}  // namespace
}  // namespace tessera::e2e
