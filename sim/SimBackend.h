#pragma once
// A serial line to a simulated processor in virtual time, for tests: bytes reach each end at the
// times the line rate says, a write lasts until its bytes have gone (or its deadline), and every
// open, close, write and pause is kept in order.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "device/SerialBackend.h"
#include "sim/Line.h"
#include "sim/Processor.h"
#include "sim/VirtualClock.h"

namespace tessera::sim {

struct LineEvent {
    enum class Kind { Open, Close, Write, Read, Pause };
    Kind kind = Kind::Write;
    Duration time{0};
    std::vector<std::uint8_t> bytes;  // Write: what the editor wrote; Read: what it got
    std::size_t written = 0;          // Write: how many went out before its deadline
    std::size_t asked = 0;            // Read: how many the editor asked for
    int baud = 0;                     // Open: the speed asked for
    Duration length{0};               // Pause
};

// Set-up steps of the next opens that fail, as a port whose driver refuses them would.
struct OpenRefusals {
    bool device = false;
    bool eventMask = false;
    bool timeouts = false;
    bool lineSettings = false;
};

class SimBackend final : public SerialBackend {
  public:
    // Answers to `portName` only; every other name is a port that does not exist.
    SimBackend(VirtualClock& clock, Processor& processor, std::string portName = "COM1");
    ~SimBackend() override;
    SimBackend(const SimBackend&) = delete;
    SimBackend& operator=(const SimBackend&) = delete;

    bool OpenDevice(const std::string& portName) override;
    bool SetEventMask() override;
    bool SetTimeouts(const SerialTimeouts& timeouts) override;
    bool SetLineSettings(const LineSettings& settings) override;
    void CloseDevice() override;
    std::size_t Write(std::span<const std::uint8_t> bytes) override;
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    std::size_t BytesWaiting() override;
    std::string LastError() const override { return lastError_; }
    LineHealth Health() const override { return gone_ ? LineHealth::Gone : LineHealth::Working; }

    // Bytes that start arriving from the far end now, at the line rate of the editor's speed.
    void Deliver(std::span<const std::uint8_t> bytes);
    void RefuseOpenSteps(const OpenRefusals& refusals) { refusals_ = refusals; }
    // Once `afterBytes` more of the editor's bytes have gone out, its transmit side stalls for
    // `length` (a stuck adapter, a line held off): writes that cannot finish meanwhile end short
    // at their deadline, the rest of their bytes discarded.
    void HoldOutput(std::size_t afterBytes, Duration length);

    const std::vector<LineEvent>& Events() const { return events_; }
    // The bytes of every write, in order, one entry per write.
    std::vector<std::vector<std::uint8_t>> Writes() const;
    // Everything the editor wrote as one stream of text.
    std::string WrittenText() const;
    void ClearEvents() { events_.clear(); }

    bool DeviceGone() const { return gone_; }
    bool PortOpen() const { return open_; }
    const LineSettings& EditorSettings() const { return editor_; }

  private:
    struct InFlight {
        std::uint8_t value;
        Duration arrival;
        EndSettings sender;
    };

    // Runs the processor and the wire up to `time`, in order of time.
    void RunUntil(Duration time);
    EndSettings EditorEnd() const;
    std::size_t Arrived() const;
    std::size_t Take(std::span<std::uint8_t> buffer, std::size_t count);

    VirtualClock& clock_;
    Processor& processor_;
    std::string portName_;
    Transmitter& transmitter_;  // the processor's own
    std::deque<InFlight> toProcessor_;
    Duration toProcessorFree_{0};
    std::optional<std::size_t> holdAfter_;  // bytes still to go before the transmit side stalls
    Duration holdLength_{0};
    Duration heldUntil_{0};
    std::deque<Transmitter::Byte> toEditor_;  // value already as the editor's UART made it out
    LineSettings editor_;
    SerialTimeouts timeouts_;
    bool open_ = false;
    bool gone_ = false;
    OpenRefusals refusals_;
    std::string lastError_;
    std::vector<LineEvent> events_;
};

}  // namespace tessera::sim
