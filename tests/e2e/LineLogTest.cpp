// The editor's line log and the simulator's trace of the same exchanges agree byte for byte on
// what crossed the line each way, so a user's log can be read beside a developer's trace.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessera::e2e
