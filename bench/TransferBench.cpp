// transfer_bench: whole downloads and uploads over the real termios line to tessera-sim on a pty,
// each next to the protocol's own minimum for the same run, with the CPU time both ends used.
//
// How the minimum is made: the same DeviceTransaction runs first against the in-process simulator
// (SimBackend + VirtualClock + the same Processor that tessera-sim runs). There every pause the
// protocol asks for, every reply wait that must run out (ReadReply(20) for a 2-byte "Ok" always
// takes its 8 x 40 ms) and every byte's line time at 10 bits per byte at the speed in force passes
// exactly once and nothing else does (where a byte's line time overlaps a pause it counts once).
// That includes the editor's own writes: a write lasts until its bytes have left, on the
// simulated line as on a real one (on the pty the serial port waits out their line time itself).
// So the virtual clock's reading at the end is the least time the run can take on a perfect line
// with a perfect host; the real run's wall time over it is the cost of timers, scheduling and the
// pty. (tessera-sim hears the editor's bytes the moment they are written, as a pty has no line
// time that way, so a real run may gain up to one byte time per reply over the minimum.)
//
// Usage: transfer_bench [--sim PATH] [FILTER]   (FILTER picks runs whose name contains it)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/Protocol.h"
#include "image/Conversion.h"
#include "image/SampleImage.h"
#include "platform/RealClock.h"
#include "platform/posix/TermiosBackend.h"
#include "sim/Processor.h"
#include "sim/SimBackend.h"
#include "sim/VirtualClock.h"
#include "transfer/DeviceTransaction.h"

namespace tessera {
namespace {

using Duration = Clock::Duration;

double Seconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

double Millis(Duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Wake-ups later than this are the machine's doing (a busy core, a descheduled virtual CPU),
// not a timer's ordinary overshoot.
constexpr Duration kLateWakeUp = std::chrono::milliseconds{2};

// The editor's writes as its own clock saw them: from the start of each write to the moment the
// port moved on to its pacing pause, against the bytes' line time; and the quiet on the line from
// the last byte of each upload block to the start of the next write.
class WriteTimes {
  public:
    void Began(Duration start, std::size_t count, int baud) {
        const Duration lineTime = protocol::LineTime(baud, count);
        if (blockEnd_) {
            quiets.push_back(start - *blockEnd_);
            blockEnd_.reset();
        }
        if (count > protocol::kLongestCommand) {
            blockEnd_ = start + lineTime;
        }
        pending_ = start + lineTime;
    }
    // The first sleep after a write is its pacing: the write has returned.
    void Returned(Duration now) {
        if (!pending_) {
            return;
        }
        const Duration margin = now - *pending_;
        ++writes;
        early += margin < Duration::zero() ? 1 : 0;
        leastMargin = std::min(leastMargin, margin);
        pending_.reset();
    }

    int writes = 0;
    int early = 0;  // writes that returned before their bytes' line time
    Duration leastMargin = Duration::max();
    std::vector<Duration> quiets;

  private:
    std::optional<Duration> pending_;   // when the last write's bytes have all left
    std::optional<Duration> blockEnd_;  // when the last block's last byte left
};

// The real clock, keeping count of how long its sleeps were asked to be and really were.
class MeasuringClock final : public Clock {
  public:
    void Sleep(Duration length) override {
        const Duration start = real_.Now();
        writeTimes.Returned(start);
        real_.Sleep(length);
        const Duration over = real_.Now() - start - length;
        overshoots.push_back(over);
        asked += length;
        total += over;
        if (over > kLateWakeUp) {
            ++late;
            lateTotal += over;
        }
    }
    // Waits for the editor's own bytes to leave: line time, not a protocol pause.
    void WaitUntil(Duration time) override {
        const Duration start = real_.Now();
        real_.WaitUntil(time);
        lineWaits += real_.Now() - start;
    }
    Duration Now() const override { return real_.Now(); }

    Duration Median() const {
        std::vector<Duration> sorted = overshoots;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? Duration{0} : sorted[sorted.size() / 2];
    }

    std::vector<Duration> overshoots;
    Duration asked{0};
    Duration total{0};
    int late = 0;
    Duration lateTotal{0};
    Duration lineWaits{0};
    WriteTimes writeTimes;

  private:
    RealClock real_;
};

// A line that keeps count of how long the editor waited inside reads, and of the bytes each way;
// given `times`, it tells them when each write began.
class MeasuringBackend final : public SerialBackend {
  public:
    MeasuringBackend(SerialBackend& line, Clock& clock, WriteTimes* times = nullptr)
        : line_(line), clock_(clock), times_(times) {}

    bool OpenDevice(const std::string& portName) override { return line_.OpenDevice(portName); }
    bool SetEventMask() override { return line_.SetEventMask(); }
    bool SetTimeouts(const SerialTimeouts& t) override { return line_.SetTimeouts(t); }
    bool SetLineSettings(const LineSettings& s) override {
        baud_ = s.baudRate;
        return line_.SetLineSettings(s);
    }
    void CloseDevice() override { line_.CloseDevice(); }
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
        const Duration start = clock_.Now();
        const std::size_t wrote = line_.Write(bytes);
        if (times_ != nullptr) {
            times_->Began(start, wrote, baud_);
        }
        sent += wrote;
        return wrote;
    }
    std::size_t Read(std::span<std::uint8_t> buffer) override {
        const Duration start = clock_.Now();
        const std::size_t got = line_.Read(buffer);
        reading += clock_.Now() - start;
        received += got;
        return got;
    }
    std::size_t BytesWaiting() override { return line_.BytesWaiting(); }
    std::string LastError() const override { return line_.LastError(); }
    LineHealth Health() const override { return line_.Health(); }

    Duration reading{0};
    std::size_t sent = 0;
    std::size_t received = 0;

  private:
    SerialBackend& line_;
    Clock& clock_;
    WriteTimes* times_;
    int baud_ = 0;
};

// The user sees nothing; the last status text tells how the run ended.
class QuietHost final : public UserHost {
  public:
    void SetStatus(const std::string& text) override { status = text; }
    void ShowMessage(const std::string& text, MessageIcon) override { message = text; }
    std::string status;
    std::string message;
};

struct Images {
    CompactImage compact{};
    ExtendedImage extended{};
};

// What the editor holds before an upload: a loaded compact configuration, both layouts filled.
Images ImagesToUpload() {
    Images images;
    images.compact = MakeSampleCompactImage(2);
    CompactToExtended(images.compact, images.extended);
    return images;
}

struct Run {
    const char* model;
    int modelCode;
    int baud;
    TransferDirection direction;
    std::string Name() const {
        return std::string(model) +
               (direction == TransferDirection::Download ? " download " : " upload ") +
               std::to_string(baud);
    }
};

struct Minimum {
    Duration total{0};
    Duration pauses{0};
    std::size_t pauseCount = 0;
    Duration reading{0};
    Images images;
    bool ok = false;
};

Minimum RunVirtual(const Run& run) {
    VirtualClock clock;
    sim::ProcessorConfig config;
    config.modelCode = run.modelCode;
    sim::Processor processor(config);
    sim::SimBackend line(clock, processor, "COM1");
    MeasuringBackend backend(line, clock);
    QuietHost host;
    Minimum minimum;
    if (run.direction == TransferDirection::Upload) {
        minimum.images = ImagesToUpload();
    }
    const StopToken never;
    const TransactionContext context{
        backend, clock, host, minimum.images.compact, minimum.images.extended, never};
    minimum.ok =
        DeviceTransaction(context, "COM1", run.baud, run.direction) == TransactionResult::Ok;
    minimum.total = clock.Now();
    for (const Pause& pause : clock.Pauses()) {
        minimum.pauses += pause.length;
    }
    minimum.pauseCount = clock.Pauses().size();
    minimum.reading = backend.reading;
    return minimum;
}

// tessera-sim serving COM1 in the bench's own ports folder, until Stop.
class Simulator {
  public:
    Simulator(const std::string& program, const std::string& portsFolder, int modelCode) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> args = {program,
                                         "--ports-dir",
                                         portsFolder,
                                         "--com",
                                         "1",
                                         "--model",
                                         std::to_string(modelCode)};
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string said;
        while (pid_ > 0 && said.find("ready\n") == std::string::npos) {
            pollfd watched{out[0], POLLIN, 0};
            char buffer[256];
            if (::poll(&watched, 1, 30'000) <= 0) {
                break;
            }
            const ssize_t got = ::read(out[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            said.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(out[0]);
        ready_ = said.find("ready\n") != std::string::npos;
    }
    ~Simulator() { Stop(); }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool Ready() const { return ready_; }
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

Duration CpuTime(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto time = [](const timeval& t) {
        return std::chrono::seconds{t.tv_sec} + std::chrono::microseconds{t.tv_usec};
    };
    return time(usage.ru_utime) + time(usage.ru_stime);
}

struct Measured {
    Duration wall{0};
    Duration editorCpu{0};
    Duration simCpu{0};  // its whole life, start-up included
    MeasuringClock clock;
    Duration reading{0};
    std::size_t sent = 0;
    std::size_t received = 0;
    Images images;
    bool ok = false;
};

bool RunReal(const Run& run, const std::string& simProgram, const std::string& portsFolder,
             Measured& m) {
    const Duration simBefore = CpuTime(RUSAGE_CHILDREN);
    {
        Simulator sim(simProgram, portsFolder, run.modelCode);
        if (!sim.Ready()) {
            std::fprintf(stderr, "transfer_bench: %s did not start\n", simProgram.c_str());
            return false;
        }
        if (run.direction == TransferDirection::Upload) {
            m.images = ImagesToUpload();
        }
        TermiosBackend line;
        MeasuringBackend backend(line, m.clock, &m.clock.writeTimes);
        QuietHost host;
        const StopToken never;
        const TransactionContext context{backend,          m.clock,           host,
                                         m.images.compact, m.images.extended, never};
        const Duration cpuBefore = CpuTime(RUSAGE_SELF);
        const Duration start = m.clock.Now();
        m.ok = DeviceTransaction(context, "COM1", run.baud, run.direction) == TransactionResult::Ok;
        m.wall = m.clock.Now() - start;
        m.editorCpu = CpuTime(RUSAGE_SELF) - cpuBefore;
        m.reading = backend.reading;
        m.sent = backend.sent;
        m.received = backend.received;
        if (!m.ok) {
            std::fprintf(stderr, "transfer_bench: %s failed: %s / %s\n", run.Name().c_str(),
                         host.message.c_str(), host.status.c_str());
        }
    }
    m.simCpu = CpuTime(RUSAGE_CHILDREN) - simBefore;
    return true;
}

// One run's line of the write table.
std::string WriteRow(const Run& run, const WriteTimes& times) {
    char row[256];
    std::snprintf(row, sizeof row, "%-22s %6d %5d %8.3f | ", run.Name().c_str(), times.writes,
                  times.early, Millis(times.leastMargin));
    std::string text = row;
    if (times.quiets.empty()) {
        return text + "-";
    }
    std::vector<Duration> sorted = times.quiets;
    std::sort(sorted.begin(), sorted.end());
    std::snprintf(row, sizeof row, "%5.1f  %6.1f  %5.1f", Millis(sorted.front()),
                  Millis(sorted[sorted.size() / 2]), Millis(sorted.back()));
    return text + row;
}

std::string FindSim(int argc, char** argv, std::string& filter) {
    std::string program = TESSERA_SIM_BINARY;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sim" && i + 1 < argc) {
            program = argv[++i];
        } else {
            filter = arg;
        }
    }
    return program;
}

}  // namespace
}  // namespace tessera

int main(int argc, char** argv) {
    using namespace tessera;
    std::string filter;
    const std::string simProgram = FindSim(argc, argv, filter);
    std::string home = (std::filesystem::temp_directory_path() / "tessera-bench-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) {
        std::perror("transfer_bench: mkdtemp");
        return 1;
    }
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const std::string portsFolder = home + "/tessera/ports";

    // Both layouts, both directions, every offered speed.
    std::vector<Run> runs;
    for (const auto& [model, code] : {std::pair{"Cedar", 2}, std::pair{"Damson", 3}}) {
        for (const int baud : protocol::kOfferedBauds) {
            runs.push_back({model, code, baud, TransferDirection::Download});
            runs.push_back({model, code, baud, TransferDirection::Upload});
        }
    }
    std::printf("%-22s %6s %6s %5s %6s | %6s %7s %9s %6s %11s %6s %5s | %11s %6s %4s %6s %4s\n",
                "run", "wall", "min", "ratio", "r-late", "pauses", "sleeps", "overshoot", "median",
                "late >2ms", "read+", "other", "bytes", "CLI", "cpu", "sim", "cpu");
    std::printf("%-22s %6s %6s %5s %6s | %6s %7s %9s %6s %11s %6s %5s | %11s %6s %4s %6s %4s\n", "",
                "s", "s", "", "", "s virt", "real/vt", "ms", "us", "n: ms", "ms", "ms", "out/in",
                "cpu ms", "%", "cpu ms", "%");
    int failures = 0;
    std::vector<std::string> writeRows;
    for (const Run& run : runs) {
        if (!filter.empty() && run.Name().find(filter) == std::string::npos) {
            continue;
        }
        const Minimum minimum = RunVirtual(run);
        Measured m;
        if (!RunReal(run, simProgram, portsFolder, m)) {
            ++failures;
            continue;
        }
        // Both ends must have moved the same image; a fast wrong transfer is no result.
        const bool same = m.images.compact == minimum.images.compact &&
                          m.images.extended == minimum.images.extended;
        if (!minimum.ok || !m.ok || !same) {
            ++failures;
        }
        const double wall = Seconds(m.wall);
        const std::string bytes = std::to_string(m.sent) + "/" + std::to_string(m.received);
        // Whatever is neither sleeping, waiting for written bytes to leave nor waiting in a read:
        // system calls, opens, scheduling.
        const Duration slept = m.clock.asked + m.clock.total;
        const Duration other = m.wall - slept - m.clock.lineWaits - m.reading;
        const std::string sleeps =
            std::to_string(m.clock.overshoots.size()) + "/" + std::to_string(minimum.pauseCount);
        const std::string late = std::to_string(m.clock.late) + ": " +
                                 std::to_string(static_cast<int>(Millis(m.clock.lateTotal)));
        std::printf(
            "%-22s %6.3f %6.3f %5.3f %6.3f | %6.3f %7s %9.1f %6.0f %11s %6.1f %5.1f | %11s %6.1f "
            "%4.2f "
            "%6.1f %4.2f%s\n",
            run.Name().c_str(), wall, Seconds(minimum.total), wall / Seconds(minimum.total),
            Seconds(m.wall - m.clock.lateTotal) / Seconds(minimum.total), Seconds(minimum.pauses),
            sleeps.c_str(), Millis(m.clock.total), Millis(m.clock.Median()) * 1000, late.c_str(),
            Millis(m.reading - minimum.reading), Millis(other), bytes.c_str(), Millis(m.editorCpu),
            100.0 * Seconds(m.editorCpu) / wall, Millis(m.simCpu), 100.0 * Seconds(m.simCpu) / wall,
            (!minimum.ok || !m.ok || !same) ? "  FAILED" : "");
        std::fflush(stdout);
        writeRows.push_back(WriteRow(run, m.clock.writeTimes));
    }
    std::printf("\n%-22s %6s %5s %8s | %s\n", "run", "writes", "early", "least",
                "quiet after each block, ms");
    std::printf("%-22s %6s %5s %8s | %s\n", "", "", "", "ms", "least  median   most");
    for (const std::string& row : writeRows) {
        std::printf("%s\n", row.c_str());
    }
    std::printf(
        "\nmin: the same run in virtual time against the in-process simulator; ratio: wall/min\n"
        "(goal <= 1.02); r-late: the ratio without the late wake-ups. pauses: the protocol's own,\n"
        "of min. sleeps: real/virtual count (more real ones mean extra block requests).\n"
        "overshoot: real sleeps beyond what they asked; median per sleep; late: sleeps that woke\n"
        "over 2 ms late, and their overshoot. read+: time in reads beyond the virtual run's (a\n"
        "pause that overshoots while bytes arrive shortens the read after it). other: wall time\n"
        "neither asleep, nor waiting for written bytes to leave, nor in reads. cpu: getrusage,\n"
        "the sim's over its whole life, %% of the run's wall time (goal <= 1).\n"
        "writes: the editor's writes in the real run; early: those whose pacing began before\n"
        "their bytes' line time (10 bits a byte) had passed since the write began; least: the\n"
        "smallest time past that line time. quiet: from an upload block's last byte to the next\n"
        "write (the protocol's 125 + 100 ms).\n");
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return failures == 0 ? 0 : 1;
}
