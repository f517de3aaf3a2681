#pragma once
// The serial line on a POSIX terminal device: raw 8N1 at any speed, no flow control, DTR and RTS
// off, opened for this program alone, reads and writes with one total deadline each; a write
// lasts until the driver's output queue is empty.

#include <functional>
#include <string>

#include "device/SerialBackend.h"

namespace tessera {

class TermiosBackend final : public SerialBackend {
  public:
    // Maps a port name ("COM3") to the device path to open; nothing when there is none.
    using Resolver = std::function<std::string(const std::string& portName, std::string& error)>;

    TermiosBackend();  // COMn through the alias folder and the devices present
    explicit TermiosBackend(Resolver resolver) : resolve_(std::move(resolver)) {}
    ~TermiosBackend() override { CloseDevice(); }
    TermiosBackend(const TermiosBackend&) = delete;
    TermiosBackend& operator=(const TermiosBackend&) = delete;

    bool OpenDevice(const std::string& portName) override;
    bool SetEventMask() override;
    bool SetTimeouts(const SerialTimeouts& timeouts) override;
    bool SetLineSettings(const LineSettings& settings) override;
    void CloseDevice() override;
    std::size_t Write(std::span<const std::uint8_t> bytes) override;
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    std::size_t BytesWaiting() override;
    std::string LastError() const override { return lastError_; }
    LineHealth Health() const override {
        return gone_ ? LineHealth::Gone : failed_ ? LineHealth::Failed : LineHealth::Working;
    }

    // True once the device has gone away (unplugged, or the far end of a pty closed).
    bool DeviceGone() const { return gone_; }

  private:
    // Waits for `events` on the device until `deadline` (monotonic); false on time-out or loss.
    bool WaitFor(short events, std::chrono::nanoseconds deadline);
    // After a short read: the time the line needs to carry `missing` more bytes, spent without
    // waking for each byte as it comes (only a hang-up ends it early), never past `deadline`.
    void AwaitLine(std::size_t missing, std::chrono::nanoseconds deadline);
    // Waits until the driver's output queue is empty or `deadline` has come; at the deadline
    // discards what is still queued and returns how many bytes that was.
    std::size_t AwaitOutputQueue(std::chrono::nanoseconds deadline);
    void MarkGone();
    void Fail(int error);
    // A read or write the system failed for a reason other than the device going.
    void FailLine(int error);

    Resolver resolve_;
    int fd_ = -1;
    bool gone_ = false;
    bool failed_ = false;
    SerialTimeouts timeouts_;
    int baud_ = 0;
    std::string lastError_;
};

}  // namespace tessera
