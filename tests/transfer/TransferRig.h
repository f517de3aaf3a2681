#pragma once
// A transfer's surroundings in virtual time: the simulated processor on its line, hooks to disturb
// that line at chosen moments, a host that records what the user sees in line order, and the
// editor's two images.

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/UserHost.h"
#include "device/SerialPort.h"
#include "image/Layout.h"
#include "sim/Processor.h"
#include "sim/SimBackend.h"
#include "sim/VirtualClock.h"
#include "tests/sim/LineFixture.h"
#include "transfer/DeviceTransaction.h"
#include "transfer/TransferResult.h"

namespace tessera {

// Results print by name in a failing check, with the code they stand for.
inline void PrintTo(TransferResult result, std::ostream* os) {
    const char* name = "?";
    switch (result) {
        case TransferResult::Ok:
            name = "Ok";
            break;
        case TransferResult::Failed:
            name = "Failed";
            break;
        case TransferResult::ChecksumMismatch:
            name = "ChecksumMismatch";
            break;
        case TransferResult::Stopped:
            name = "Stopped";
            break;
    }
    *os << name << " (" << static_cast<int>(result) << ")";
}
inline void PrintTo(TransactionResult result, std::ostream* os) {
    PrintTo(static_cast<TransferResult>(result), os);
}

}  // namespace tessera

namespace tessera::testing {

using Trace = std::vector<std::string>;

// A processor of `modelCode` holding its sample image, misbehaving as `faults` say.
inline sim::ProcessorConfig Holding(int modelCode, sim::Faults faults = {}) {
    sim::ProcessorConfig config;
    config.modelCode = modelCode;
    config.faults = faults;
    return config;
}

// What the user saw, with how many line events had happened by then, so both can be ordered.
struct HostEvent {
    enum class Kind { Status, Message };
    Kind kind = Kind::Status;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    std::size_t afterLineEvents = 0;
};

class RecordingHost final : public UserHost {
  public:
    explicit RecordingHost(const sim::SimBackend& line) : line_(line) {}

    void SetStatus(const std::string& text) override {
        events.push_back({HostEvent::Kind::Status, text, MessageIcon::None, line_.Events().size()});
        shown.push_back("status: " + text);
    }
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        events.push_back({HostEvent::Kind::Message, text, icon, line_.Events().size()});
        shown.push_back((icon == MessageIcon::Stop ? "stop: " : "box: ") + text);
    }
    void ShowStep(TransferStep step) override {
        const std::string what = "step " + std::to_string(static_cast<int>(step));
        milestones.push_back({what, line_.Events().size()});
        shown.push_back(what);
    }
    void ShowPhase(TransferPhase phase) override {
        shown.push_back(phase == TransferPhase::Backup ? "phase backup" : "phase upload");
    }
    void ShowOutcome(const std::string& status) override { shown.push_back("outcome: " + status); }
    void ShowProgress(int done, int total) override {
        progress.emplace_back(done, total);
        milestones.push_back({std::to_string(done) + " of " + std::to_string(total) + " blocks",
                              line_.Events().size()});
    }

    // The status line as the user last saw it; empty when nothing was ever written.
    std::string LastStatus() const;
    std::vector<std::pair<std::string, MessageIcon>> Messages() const;

    std::vector<HostEvent> events;
    // Everything but the blocks, in order: "status: ", "box: " and "stop: " texts, "step 4",
    // "phase backup", and "outcome: " for the status a display shows beneath the next message.
    std::vector<std::string> shown;
    std::vector<std::pair<int, int>> progress;
    // Steps ("step 0" connecting .. "step 3" blocks) and block counts, with when they came.
    struct Milestone {
        std::string what;
        std::size_t afterLineEvents = 0;
    };
    std::vector<Milestone> milestones;

  private:
    const sim::SimBackend& line_;
};

// Forwards to the simulated line; each hook, when set, runs before the call it is named after.
class TamperedLine final : public SerialBackend {
  public:
    explicit TamperedLine(sim::SimBackend& line) : line_(line) {}

    std::function<void(int openIndex)> beforeOpen;
    std::function<void(std::span<const std::uint8_t> bytes)> beforeWrite;
    std::function<void(int readIndex)> beforeRead;

    bool OpenDevice(const std::string& portName) override {
        if (beforeOpen) {
            beforeOpen(opens_);
        }
        ++opens_;
        return line_.OpenDevice(portName);
    }
    bool SetEventMask() override { return line_.SetEventMask(); }
    bool SetTimeouts(const SerialTimeouts& timeouts) override {
        return line_.SetTimeouts(timeouts);
    }
    bool SetLineSettings(const LineSettings& settings) override {
        return line_.SetLineSettings(settings);
    }
    void CloseDevice() override { line_.CloseDevice(); }
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
        if (beforeWrite) {
            beforeWrite(bytes);
        }
        return line_.Write(bytes);
    }
    std::size_t Read(std::span<std::uint8_t> buffer) override {
        if (beforeRead) {
            beforeRead(reads_);
        }
        ++reads_;
        return line_.Read(buffer);
    }
    std::size_t BytesWaiting() override { return line_.BytesWaiting(); }
    std::string LastError() const override { return line_.LastError(); }
    LineHealth Health() const override { return line_.Health(); }

  private:
    sim::SimBackend& line_;
    int opens_ = 0;
    int reads_ = 0;
};

struct Rig {
    explicit Rig(sim::ProcessorConfig config = {});

    // The whole transaction over the tampered line, with the rig's images as the window's.
    TransactionResult Run(TransferDirection direction, int baud = 57600,
                          const std::string& portName = "COM1");

    // Brings `port` into configuration mode at `baud` the way a transaction does, for the tests of
    // a single transfer. Returns the line event count afterwards, as a mark for Since().
    std::size_t Connect(int baud);

    // The line and the user's view in order: "open 9600", "close", "> text" for a write ("> [n
    // bytes]" for a block), "p18" for a pause, "status: text", "stop: text" and "box: text".
    // Reads are left out. Starts at line event `from`.
    Trace TraceSince(std::size_t from = 0) const;
    // The bytes of every write from line event `from` on, one entry per write.
    std::vector<Bytes> WritesSince(std::size_t from) const;
    std::vector<std::string> WrittenTextsSince(std::size_t from) const;
    std::vector<std::chrono::milliseconds> PausesSince(std::size_t from) const;
    std::vector<int> OpenBauds() const;
    std::size_t Mark() const { return sim.Events().size(); }

    // Delivers `image` from the far end in answer to the editor's block requests, a block per "Q",
    // as a processor that holds it would; the processor itself must hold no saved configuration.
    void ServeImageOnRequests(Bytes image);

    VirtualClock clock;
    sim::Processor processor;
    sim::SimBackend sim;
    TamperedLine line{sim};
    RecordingHost host{sim};
    SerialPort port{line, clock};
    CompactImage compact{};
    ExtendedImage extended{};
    StopToken stop;  // the user's Cancel

  private:
    Bytes served_;
    std::size_t servedPosition_ = 0;
    std::size_t requestedLength_ = 0;
};

// Repeats `part` `times` times after `head`.
Trace Repeated(Trace head, const Trace& part, int times);
inline Trace Joined(Trace head, const Trace& tail) {
    return Repeated(std::move(head), tail, 1);
}

}  // namespace tessera::testing
