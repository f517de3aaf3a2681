// The ways a transfer from the command line ends without one: a unit that never answers, a port
// with nothing behind it, a line that goes dead halfway, and choices the connect dialog would not
// offer.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/Programs.h"
#include "tests/e2e/Texts.h"

namespace tessera::e2e {
namespace {

const std::string kConnectFailed = Shown({msg::kStatusConnecting, msg::kConnectFailed});
// Beneath the message of a transfer whose line went dead.
const std::string kGone =
    "\nCause: the serial device is gone (unplugged, or its other end closed).";

TEST(EndToEndRefusal, AUnitThatNeverAnswersIsAFailedConnection) {
    TestHome home;
    Simulator sim(home, {"--fault", "silent"});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const std::string out = home.File("out.cvx");
    const CliResult run = RunCli(home, {"download", "--port", "COM1", "--baud", "57600", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, kConnectFailed);
    EXPECT_FALSE(FileExists(out));
}

// The editor's message first, then beneath it the port with the system's reason as the cause.
TEST(EndToEndRefusal, APortWithNothingBehindItAddsTheSystemsReasonAfterTheMessage) {
    struct Case {
        const char* port;
        bool danglingAlias;  // an adapter that was unplugged: the alias leads nowhere
        const char* reason;
    };
    for (const Case& c :
         {Case{"COM1", true, "No such file or directory"}, Case{"COM42", false, "no such port"}}) {
        SCOPED_TRACE(c.port);
        TestHome home;
        const std::string alias = home.PortsFolder() + "/" + c.port;
        if (c.danglingAlias) {
            std::filesystem::create_directories(home.PortsFolder());
            std::filesystem::create_symlink(home.File("ttyUSB-gone"), alias);
        }
        const std::string out = home.File("out.cvx");
        const CliResult run = RunCli(home, {"download", "--port", c.port, "--baud", "9600", out});
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.err.rfind(kConnectFailed, 0), 0u) << run.err;
        const std::string detail = run.err.substr(kConnectFailed.size());
        // Appended to a string: GCC 12 at -O3 misreads "\n" + a temporary as an overlapping copy.
        EXPECT_EQ(detail.rfind(std::string("Cause: ") + c.port + " could not be opened: ", 0), 0u)
            << detail;
        EXPECT_NE(detail.find(c.reason), std::string::npos) << detail;
        EXPECT_EQ(detail.find(std::string(c.port) + ": " + c.port), std::string::npos) << detail;
        EXPECT_FALSE(FileExists(out));
        if (c.danglingAlias) {
            EXPECT_NE(detail.find(alias), std::string::npos) << detail;
        }
    }
}

TEST(EndToEndRefusal, ChoicesTheConnectDialogWouldNotOfferAreUsageErrors) {
    TestHome home;
    const std::string file = home.File("x.cvx");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"download", "--port", "COM1", "--baud", "1234", file},
             {"download", "--port", "XYZ", "--baud", "57600", file},
             {"upload", "--port", "COM0", "--baud", "9600", file},
             {"upload", "--port", "COM1", "--baud", "115200", file},
             {"download", "--port", "COM1"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CliResult run = RunCli(home, args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.find(msg::kStatusConnecting), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(file));
    }
}

// The unit's cable is pulled after two blocks: the CLI notices at once (no spinning on the dead
// line), says the transfer failed and why, writes no file and exits 1.
TEST(EndToEndRefusal, ALineThatGoesDeadMidTransferFailsTheTransfer) {
    struct Case {
        const char* command;
        std::vector<std::string> ending;
    };
    for (const Case& c :
         {Case{"download",
               {msg::kStatusDownloadStart,
                Format(msg::kDownloadFailedFormat, "Cedar", "Cedar") + kGone,
                msg::kStatusDownloadFailed}},
          Case{"upload",
               {msg::kStatusUploadStart, msg::kStatusCommError,
                Format(msg::kUploadFailedFormat, "Cedar") + kGone, msg::kStatusUploadFailed}}}) {
        SCOPED_TRACE(c.command);
        TestHome home;
        const std::string file = home.File("config.cvx");
        const std::string stored = home.File("stored.bin");
        if (std::string(c.command) == "upload") {
            ASSERT_EQ(RunCli(home, {"sample", file}).exitCode, 0);
        }
        const Bytes before = ReadFile(file);
        Simulator sim(home, {"--model", "2", "--fault", "unplug=2", "--store-upload", stored});
        ASSERT_TRUE(sim.Ready()) << sim.Errors();
        const CliResult run = RunCli(home, {c.command, "--port", "COM1", "--baud", "57600", file});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, Shown(Then(ConnectedTexts("Cedar"), c.ending)));
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(sim.Stop(), 0);
        EXPECT_FALSE(FileExists(stored));  // no complete image ever reached the unit
    }
}

}  // namespace
}  // namespace tessera::e2e
