// A download stopped from outside, by each signal a terminal, a session or a service manager sends,
// at each moment of the transaction: tessera-cli and the window both end the link with X, save
// nothing, end as the signal says, and leave the unit ready for the next transfer.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/Messages.h"
#include "image/Layout.h"
#include "image/SampleImage.h"
#include "tests/e2e/Programs.h"

namespace tessera::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kBaud = "57600";
// Far beyond any start-up or step: only a program that never gets there meets it.
constexpr auto kStepLimit = 30s;

enum class Program { Cli, Window };
enum class Moment { AccessCodePause, Identity, MiddleOfBlocks };

struct OutsideStop {
    Program program;
    int signal;
    Moment moment;
};

std::string NameOf(const OutsideStop& c) {
    std::string name = c.program == Program::Cli ? "Cli" : "Window";
    name += c.signal == SIGINT ? "Interrupt" : c.signal == SIGTERM ? "Terminate" : "Hangup";
    switch (c.moment) {
        case Moment::AccessCodePause:
            return name + "InTheAccessCodePause";
        case Moment::Identity:
            return name + "AtTheIdentity";
        case Moment::MiddleOfBlocks:
            return name + "InTheMiddleOfTheBlocks";
    }
    return name;
}

void PrintTo(const OutsideStop& c, std::ostream* os) {
    *os << NameOf(c);
}

template <typename Image>
Bytes AsBytes(const Image& image) {
    return Bytes(image.begin(), image.end());
}

std::string TextOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The status text a moment begins with, and how far past it the signal comes.
struct When {
    const char* status;
    std::chrono::milliseconds after;
};

When WhenOf(Moment moment) {
    switch (moment) {
        case Moment::AccessCodePause:
            return {msg::kStatusConnecting, 0ms};  // a pause of 1000 ms follows the text
        case Moment::Identity:
            return {msg::kStatusCheckingFirmware, 0ms};
        case Moment::MiddleOfBlocks:
            return {msg::kStatusDownloadStart, 1500ms};
    }
    return {"", 0ms};
}

// A unit holding one image, and an OUT that already holds another.
class UnitAndOut : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef TESSERA_WINDOW_DOWNLOAD
        ::setenv("TESSERA_WINDOW", TESSERA_WINDOW_DOWNLOAD, 1);
#endif
        WriteFile(held, AsBytes(unit));
        WriteFile(out, before);
    }

    // Download into `out`, from tessera-cli or the window.
    RunningCli Start(Program program) {
        if (program == Program::Cli) {
            return RunningCli(home, {"download", "--port", "COM1", "--baud", kBaud, out});
        }
        return RunningCli(home, {kBaud, out}, "TESSERA_WINDOW");
    }

    TestHome home;
    const CompactImage unit = MakeSampleCompactImage(3);
    const Bytes before = AsBytes(MakeSampleCompactImage(5));  // what OUT held before
    const std::string held = home.File("held.cvx");
    const std::string out = home.File("out.cvx");
    const std::string trace = home.File("line.txt");
};

class Outside : public UnitAndOut, public ::testing::WithParamInterface<OutsideStop> {};
class SessionEnd : public UnitAndOut {};

TEST_P(Outside, EndsTheLinkWithXSavesNothingAndTheNextTransferSucceeds) {
    const OutsideStop c = GetParam();
#ifndef TESSERA_WINDOW_DOWNLOAD
    if (c.program == Program::Window) {
        GTEST_SKIP() << "built without the window";
    }
#endif
    Simulator sim(home, {"--model", "1", "--image", held, "--trace", trace});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();

    RunningCli stopped = Start(c.program);
    const When when = WhenOf(c.moment);
    ASSERT_TRUE(stopped.SaidWithin(when.status, kStepLimit)) << stopped.Finish().err;
    std::this_thread::sleep_for(when.after);
    stopped.Signal(c.signal);
    const CliResult result = stopped.Finish();
    EXPECT_EQ(result.exitCode, 128 + c.signal) << result.err;
    EXPECT_NE(result.err.find(msg::kStatusTransferStopped), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(out), before) << "a stopped download left OUT as it was";

    const CliResult again =
        RunCli(home, {"download", "--port", "COM1", "--baud", kBaud, home.File("again.cvx")});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(ReadFile(home.File("again.cvx")), AsBytes(unit));
    EXPECT_EQ(sim.Stop(), 0) << sim.Errors();

    const std::string line = TextOf(ReadFile(trace));
    const auto linkEnded = line.find("X: link ended");
    ASSERT_NE(linkEnded, std::string::npos) << line;
    EXPECT_LT(linkEnded, line.rfind("access code accepted")) << "the stopped link ended first";
    EXPECT_EQ(line.find("X05"), std::string::npos) << line;
}

std::vector<OutsideStop> EveryStop() {
    std::vector<OutsideStop> cases;
    for (const Program program : {Program::Cli, Program::Window}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            for (const Moment moment :
                 {Moment::AccessCodePause, Moment::Identity, Moment::MiddleOfBlocks}) {
                cases.push_back({program, signal, moment});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySignalAtEveryMoment, Outside, ::testing::ValuesIn(EveryStop()),
                         [](const auto& test) { return NameOf(test.param); });

// A desktop session that ends during the blocks tells the application to quit: the window ends
// the link as Cancel does, shows no box that nobody would answer, and the program ends.
TEST_F(SessionEnd, InTheWindowEndsTheLinkLikeCancel) {
#ifndef TESSERA_WINDOW_DOWNLOAD
    GTEST_SKIP() << "built without the window";
#else
    Simulator sim(home, {"--model", "1", "--image", held, "--trace", trace});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const CliResult result =
        RunningCli(home, {kBaud, out, msg::kStatusDownloadStart}, "TESSERA_WINDOW").Finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find(msg::kStatusTransferStopped), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(out), before);

    const CliResult again =
        RunCli(home, {"download", "--port", "COM1", "--baud", kBaud, home.File("again.cvx")});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(sim.Stop(), 0) << sim.Errors();
    const std::string line = TextOf(ReadFile(trace));
    const auto linkEnded = line.find("X: link ended");
    ASSERT_NE(linkEnded, std::string::npos) << line;
    EXPECT_LT(linkEnded, line.rfind("access code accepted")) << "the stopped link ended first";
    EXPECT_EQ(line.find("X05"), std::string::npos) << line;
#endif
}

// A backup stopped half way is no backup: nothing is kept, nothing uploaded, the link ended by X.
TEST(OutsideStopOfABackup, KeepsNoBackupAndUploadsNothing) {
    TestHome home;
    WriteFile(home.File("held.cvx"), AsBytes(MakeSampleCompactImage(3)));
    WriteFile(home.File("sent.cvx"), AsBytes(MakeSampleCompactImage(4)));
    const std::string trace = home.File("line.txt");
    Simulator sim(home, {"--model", "1", "--image", home.File("held.cvx"), "--trace", trace,
                         "--store-upload", home.File("stored.bin")});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();

    RunningCli upload(home, {"upload", "--port", "COM1", "--baud", kBaud, "--backup",
                             home.File("backup.cvx"), home.File("sent.cvx")});
    ASSERT_TRUE(upload.SaidWithin(msg::kStatusDownloadStart, kStepLimit)) << upload.Finish().err;
    std::this_thread::sleep_for(1500ms);
    upload.Signal(SIGHUP);
    const CliResult result = upload.Finish();
    EXPECT_EQ(result.exitCode, 128 + SIGHUP) << result.err;
    EXPECT_EQ(sim.Stop(), 0) << sim.Errors();
    EXPECT_FALSE(FileExists(home.File("backup.cvx")));
    EXPECT_FALSE(FileExists(home.File("stored.bin")));
    const std::string line = TextOf(ReadFile(trace));
    EXPECT_NE(line.find("X: link ended"), std::string::npos) << line;
    EXPECT_EQ(line.find("X05"), std::string::npos) << line;
}

// A background job of a script runs with SIGHUP ignored: a closed terminal must not stop it.
TEST(OutsideStopIgnored, AnInheritedIgnoredHangupLeavesTheDownloadToFinish) {
    TestHome home;
    const CompactImage unit = MakeSampleCompactImage(3);
    WriteFile(home.File("held.cvx"), AsBytes(unit));
    Simulator sim(home, {"--model", "1", "--image", home.File("held.cvx")});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGHUP, &ignore, &previous);
    RunningCli download(home,
                        {"download", "--port", "COM1", "--baud", kBaud, home.File("out.cvx")});
    ::sigaction(SIGHUP, &previous, nullptr);
    ASSERT_TRUE(download.SaidWithin(msg::kStatusDownloadStart, kStepLimit))
        << download.Finish().err;
    std::this_thread::sleep_for(1500ms);
    download.Signal(SIGHUP);
    const CliResult result = download.Finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(home.File("out.cvx")), AsBytes(unit));
}

}  // namespace
}  // namespace tessera::e2e
