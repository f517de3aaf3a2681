#pragma once
// The editor's only access to the RS-232 line: open a COM port by name, paced writes, reads with a
// total deadline, and the receive-queue count.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "device/Clock.h"
#include "device/SerialBackend.h"

namespace tessera {

// Results of SerialPort::Open. When several set-up steps fail, the last of them names the result.
inline constexpr int kOpenOk = 0;
inline constexpr int kOpenEventMaskFailed = 1;
inline constexpr int kOpenTimeoutsFailed = 2;
inline constexpr int kOpenLineSettingsFailed = 4;
inline constexpr int kOpenDeviceFailed = 8;  // no such port, or another program holds it
inline constexpr int kOpenNoName = 16;

inline constexpr std::size_t kPortNameLength = 10;  // longer names are cut to this

class SerialPort {
  public:
    SerialPort(SerialBackend& backend, Clock& clock) : backend_(backend), clock_(clock) {}
    ~SerialPort() { Close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Closes any open port first, then opens `portName` (cut to 10 characters).
    int Open(std::string_view portName, int baudRate, int parity);
    void Close();

    // Lasts until the bytes have left (at least their line time, at most the write deadline),
    // then pauses for the pacing of `bytes.size()`, whether or not a port is open.
    int Write(std::span<const std::uint8_t> bytes);
    int WriteByte(std::uint8_t byte);

    // Up to buffer.size() bytes within buffer.size() + 20 ms; 0 at once when no port is open.
    int Read(std::span<std::uint8_t> buffer);
    int BytesWaiting();

    bool IsOpen() const { return open_; }
    const std::string& PortName() const { return portName_; }
    int BaudRate() const { return baudRate_; }
    int Parity() const { return parity_; }
    Clock& GetClock() { return clock_; }
    // The system's reason when the last Open failed; empty otherwise.
    const std::string& LastOpenError() const { return lastOpenError_; }

  private:
    SerialBackend& backend_;
    Clock& clock_;
    std::string portName_;
    int baudRate_ = 0;
    int parity_ = 0;
    SerialTimeouts timeouts_;
    bool open_ = false;
    std::string lastOpenError_;
};

}  // namespace tessera
