// The termios serial line against tessera-sim on a real pseudo-terminal. Short, and never timed:
// durations are checked in virtual time elsewhere.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "device/CommandExchange.h"
#include "device/SerialPort.h"
#include "platform/PortDiscovery.h"
#include "platform/RealClock.h"
#include "platform/posix/LineTermios.h"
#include "platform/posix/TermiosBackend.h"
#include "tests/Unprivileged.h"
#include "tests/sim/SimProcess.h"

namespace tessera::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

TermiosBackend::Resolver Straight(const std::string& device) {
    return [device](const std::string&, std::string&) { return device; };
}

// Another program opening the simulator's device as the editor does, in a child process and as
// `nobody` when the test runs as root (the exclusive-use flag never keeps root out). It reports
// "open" or the refusal; a holder keeps the port until it is killed.
class PortUser {
  public:
    PortUser(const std::string& device, bool hold) {
        int report[2];
        if (::pipe(report) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            Child(device, hold, report[1]);
            ::_exit(0);
        }
        ::close(report[1]);
        char c = 0;
        while (::read(report[0], &c, 1) == 1 && c != '\n') {
            report_.push_back(c);
        }
        ::close(report[0]);
        if (!hold) {
            Wait();
        }
    }
    ~PortUser() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    PortUser(const PortUser&) = delete;
    PortUser& operator=(const PortUser&) = delete;

    const std::string& Report() const { return report_; }
    // Ends it without a chance to clear anything, as a crash or `kill -9` would.
    void Kill() {
        ::kill(pid_, SIGKILL);
        Wait();
    }

  private:
    static void Child(const std::string& device, bool hold, int report) {
        std::string text;
        if (::geteuid() == 0 && !test::BecomeNobody()) {
            text = "cannot become nobody";
        } else {
            TermiosBackend backend(Straight(device));
            text = backend.OpenDevice("COM1") ? "open" : backend.LastError();
            text += '\n';
            (void)!::write(report, text.data(), text.size());
            while (hold && text == "open\n") {
                ::pause();
            }
            return;
        }
        text += '\n';
        (void)!::write(report, text.data(), text.size());
    }
    void Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string report_;
};

class Pty : public ::testing::Test {
  protected:
    // The link up to configuration mode at 9600, without the editor's long pauses.
    void Unlock() {
        ASSERT_EQ(port.Open("COM1", 9600, 0), kOpenOk) << port.LastOpenError();
        SendCommand(port, protocol::kAccessCode);
        port.WriteByte(protocol::kHandshake);
        ASSERT_EQ(ReadReply(port, 2), protocol::kOk);
    }

    void ChangeSpeed(int baud) {
        SendCommand(port, protocol::SpeedChangeCommand(baud));
        port.Close();
        ASSERT_EQ(port.Open("COM1", baud, 0), kOpenOk) << port.LastOpenError();
        port.WriteByte(protocol::kHandshake);
        ASSERT_EQ(ReadReply(port, 2), protocol::kOk) << "at " << baud;
    }

    TempConfigHome home;
    RealClock clock;
    TermiosBackend backend;
    SerialPort port{backend, clock};
};

TEST_F(Pty, OpensThroughTheAliasAndReopensAtEveryOfferedSpeed) {
    SimProcess sim(home);
    ASSERT_TRUE(sim.Ready());
    EXPECT_EQ(std::filesystem::read_symlink(home.PortsFolder() + "/COM1"), sim.DevicePath());
    std::string error;
    EXPECT_EQ(ResolvePortName("COM1", error), home.PortsFolder() + "/COM1");

    Unlock();
    for (const int baud : {28800, 14400, 57600, 9600}) {
        ChangeSpeed(baud);
        SendCommand(port, "I");
        EXPECT_EQ(ReadReply(port, protocol::kIdentityReplyLength), "122204.03.0010") << baud;
    }
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(Pty, ReadsCollectPacedBytesAndGiveUpAtTheirDeadline) {
    SimProcess sim(home, {"--model", "1", "--serial", "beef"});
    ASSERT_TRUE(sim.Ready());
    Unlock();
    Bytes buffer(64);
    EXPECT_EQ(port.Read(buffer), 0);  // silence: the deadline ends it

    SendCommand(port, "I");
    EXPECT_EQ(ReadReply(port, protocol::kIdentityReplyLength), "122204.01.beef");

    ChangeSpeed(57600);
    SendCommand(port, protocol::BlockLengthCommand(256));
    SendCommand(port, "N");
    SendCommand(port, "Q");
    Bytes block(300);
    EXPECT_EQ(port.Read(block), 256);  // 45 ms of line time, then the deadline with no more
    EXPECT_EQ(port.BytesWaiting(), 0);
}

TEST_F(Pty, ASecondOpenerIsRefusedUntilTheFirstCloses) {
    SimProcess sim(home);
    ASSERT_TRUE(sim.Ready());
    ASSERT_EQ(port.Open("COM1", 9600, 0), kOpenOk);
    TermiosBackend otherBackend;
    SerialPort other(otherBackend, clock);
    EXPECT_EQ(other.Open("COM1", 9600, 0), kOpenDeviceFailed);
    EXPECT_NE(other.LastOpenError().find("busy"), std::string::npos) << other.LastOpenError();
    port.Close();
    EXPECT_EQ(other.Open("COM1", 9600, 0), kOpenOk) << other.LastOpenError();
}

// The simulator holds its pty open, so the flag would outlive a client that never cleared it.
TEST_F(Pty, AClientKilledWhileHoldingThePortLeavesItFreeForTheNext) {
    SimProcess sim(home);
    ASSERT_TRUE(sim.Ready());
    const std::string device = sim.DevicePath();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(device.c_str(), 0666), 0);  // root's pty, opened by nobody as well
    }
    PortUser holder(device, true);
    if (holder.Report() == "cannot become nobody") {
        GTEST_SKIP() << "cannot run a client as the user nobody here, and root ignores the flag";
    }
    ASSERT_EQ(holder.Report(), "open");
    const std::string busy =
        device + ": Device or resource busy (another program has the port open)";
    EXPECT_EQ(PortUser(device, false).Report(), busy);
    if (::geteuid() == 0) {
        TermiosBackend root(Straight(device));
        EXPECT_FALSE(root.OpenDevice("COM1"));
        EXPECT_EQ(root.LastError(), busy) << "root passes the flag but not the lock: same words";
    }

    holder.Kill();
    // The simulator sees the close a moment later; wait for that, not for a time.
    std::string report;
    for (int attempt = 0; attempt < 100; ++attempt) {
        report = PortUser(device, false).Report();
        if (report == "open") {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(report, "open");
}

TEST_F(Pty, APortWithNoDeviceFailsToOpen) {
    EXPECT_EQ(port.Open("COM7", 9600, 0), kOpenDeviceFailed);
    EXPECT_NE(port.LastOpenError().find("COM7"), std::string::npos);
    std::filesystem::create_directories(home.PortsFolder());
    std::filesystem::create_symlink("/dev/pts/nonexistent", home.PortsFolder() + "/COM7");
    EXPECT_EQ(port.Open("COM7", 9600, 0), kOpenDeviceFailed);
    EXPECT_EQ(port.Write(Bytes{'e'}), 0);
}

TEST_F(Pty, ADeviceThatDisappearsEndsReadsAndWritesAtOnce) {
    SimProcess sim(home);
    ASSERT_TRUE(sim.Ready());
    Unlock();
    ASSERT_EQ(sim.Stop(SIGKILL), 128 + SIGKILL);
    Bytes buffer(256);
    EXPECT_EQ(port.Read(buffer), 0);
    EXPECT_TRUE(backend.DeviceGone());
    EXPECT_EQ(port.Write(Bytes(16, 'e')), 0);
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_EQ(ReadReply(port, 2), "");
    port.Close();
    EXPECT_EQ(port.Open("COM1", 9600, 0), kOpenDeviceFailed);  // its alias leads nowhere now
}

TEST_F(Pty, AnUnpluggedCableClosesTheLineAfterTheBlocksItWasGiven) {
    SimProcess sim(home, {"--fault", "unplug=1"});
    ASSERT_TRUE(sim.Ready());
    Unlock();
    ChangeSpeed(57600);
    SendCommand(port, protocol::BlockLengthCommand(256));
    SendCommand(port, "N");
    SendCommand(port, "Q");
    // The block, then the hang-up; how much of the block is read first depends on scheduling.
    Bytes block(256);
    int reads = 0;
    while (port.Read(block) > 0 && reads < 10) {
        ++reads;
    }
    EXPECT_TRUE(backend.DeviceGone());
    EXPECT_EQ(port.Read(block), 0);
    EXPECT_EQ(port.Write(block), 0);
    EXPECT_FALSE(std::filesystem::exists(home.PortsFolder() + "/COM1"));
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST_F(Pty, WrongLineSettingsGetNoOkAndGarbledAnswers) {
    SimProcess sim(home);
    ASSERT_TRUE(sim.Ready());
    // Another speed: the unit makes nothing of the access code or the handshake.
    ASSERT_EQ(port.Open("COM1", 19200, 0), kOpenOk);
    SendCommand(port, protocol::kAccessCode);
    port.WriteByte(protocol::kHandshake);
    EXPECT_EQ(ReadReply(port, 2), "");
    // A pty cannot carry parity; the port says so rather than run without it.
    EXPECT_EQ(port.Open("COM1", 9600, protocol::kParityEven), kOpenLineSettingsFailed);

    // Right settings for the request, then the wrong speed while the answer is on the line.
    Unlock();
    SendCommand(port, protocol::BlockLengthCommand(256));
    SendCommand(port, "N");
    for (int block = 0; block < 3; ++block) {
        SendCommand(port, "Q");  // 256 bytes at 9600 take about 270 ms
    }
    port.Close();
    ASSERT_EQ(port.Open("COM1", 19200, 0), kOpenOk);
    Bytes block(256);
    const int got = port.Read(block);
    EXPECT_GT(got, 0);
    for (int i = 0; i < got; ++i) {
        EXPECT_GE(block[static_cast<std::size_t>(i)], 0x80) << "byte " << i;
    }
}

TEST_F(Pty, StopsOnSigtermWritingTheUploadAndRemovingTheAlias) {
    const std::string upload = home.Path() + "/uploaded.cvx";
    const std::string trace = home.Path() + "/trace.txt";
    SimProcess sim(home, {"--model", "0", "--store-upload", upload, "--trace", trace});
    ASSERT_TRUE(sim.Ready());
    Unlock();
    ChangeSpeed(57600);
    const Bytes image = [] {
        Bytes bytes(10376);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
        }
        return bytes;
    }();
    // Straight to the line, without the editor's pacing, to keep the test short.
    const auto raw = [this](std::span<const std::uint8_t> bytes) {
        ASSERT_EQ(backend.Write(bytes), bytes.size());
    };
    for (std::size_t at = 0; at < image.size(); at += 256) {
        const std::size_t n = std::min<std::size_t>(256, image.size() - at);
        const std::string request = protocol::BlockLengthCommand(n) + (at == 0 ? "nq" : "q");
        raw(Bytes(request.begin(), request.end()));
        raw(std::span(image.data() + at, n));
    }
    EXPECT_EQ(ReadReply(port, 2), protocol::kOk);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(home.PortsFolder() + "/COM1"));
    ASSERT_TRUE(std::filesystem::exists(upload));
    std::ifstream stored(upload, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(stored), {}), image);
    // The trace has both directions: the access code in, the handshake's answer out.
    std::ifstream traceFile(trace);
    const std::string traced(std::istreambuf_iterator<char>(traceFile), {});
    EXPECT_NE(traced.find("editor  37 33 30 35  \"7305\""), std::string::npos) << traced;
    EXPECT_NE(traced.find("unit    4F 6B  \"Ok\""), std::string::npos);
    EXPECT_NE(traced.find("# speed 57600"), std::string::npos);
}

// What the simulator's side of a pty makes of the editor's settings: only settings that change,
// add, hold back or flush data bytes make a line "not raw" (and so garble it).
struct LineCheckCase {
    const char* name;
    tcflag_t inputFlags;
    tcflag_t localFlags;
    bool raw;
};

void PrintTo(const LineCheckCase& c, std::ostream* os) {
    *os << c.name;
}

class LineCheck : public ::testing::TestWithParam<LineCheckCase> {};

TEST_P(LineCheck, OnlySettingsThatTouchDataBytesSpoilARawLine) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int device = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(device, 0);
    termios settings{};
    ASSERT_EQ(::tcgetattr(device, &settings), 0);
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B9600);
    settings.c_iflag |= GetParam().inputFlags;
    settings.c_lflag |= GetParam().localFlags;
    ASSERT_EQ(::tcsetattr(device, TCSANOW, &settings), 0);

    LineState state;
    ASSERT_TRUE(ReadLineState(master, state));
    EXPECT_EQ(state.baud, 9600);
    EXPECT_EQ(state.raw8N1, GetParam().raw);
    ::close(device);
    ::close(master);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LineCheck,
    ::testing::Values(LineCheckCase{"Raw", 0, 0, true},
                      // Set by other platforms' serial layers; a break is no data byte.
                      LineCheckCase{"IgnoreBreak", IGNBRK, 0, true},
                      LineCheckCase{"ParityCheckWithParityOff", INPCK, 0, true},
                      LineCheckCase{"BreakFlushes", BRKINT, 0, false},
                      LineCheckCase{"MarkErrors", PARMRK, 0, false},
                      LineCheckCase{"StripBit7", ISTRIP, 0, false},
                      LineCheckCase{"CarriageReturnToNewline", ICRNL, 0, false},
                      LineCheckCase{"XonXoff", IXON | IXOFF, 0, false},
                      LineCheckCase{"LineEditing", 0, ICANON, false},
                      LineCheckCase{"Echo", 0, ECHO, false}),
    [](const ::testing::TestParamInfo<LineCheckCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace tessera::testing
