#pragma once
// What a SerialPort needs from the line beneath it: the termios device in platform/, or the
// simulated processor in sim/.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "device/Protocol.h"

namespace tessera {

struct SerialTimeouts {
    std::chrono::milliseconds readMultiplier = protocol::kReadTotalMultiplier;
    std::chrono::milliseconds readConstant = protocol::kReadTotalConstant;
    std::chrono::milliseconds writeMultiplier = protocol::kWriteTotalMultiplier;
    std::chrono::milliseconds writeConstant = protocol::kWriteTotalConstant;

    std::chrono::milliseconds ReadDeadline(std::size_t count) const {
        return readMultiplier * static_cast<long long>(count) + readConstant;
    }
    std::chrono::milliseconds WriteDeadline(std::size_t count) const {
        return writeMultiplier * static_cast<long long>(count) + writeConstant;
    }
};

// 8 data bits, one stop bit, no flow control of any kind, DTR and RTS off, always; only these vary.
struct LineSettings {
    int baudRate = 0;
    int parity = protocol::kParityNone;  // 0 none, 1 odd, 2 even; any other value: none
};

// How a line stands after its reads and writes since it was opened. A read or write that only ran
// out of time leaves it Working; that is how the protocol waits.
enum class LineHealth {
    Working,
    Failed,  // the system failed a read or write; LastError says why
    Gone,    // the device has gone (unplugged, the far end closed) until the next open
};

class SerialBackend {
  public:
    virtual ~SerialBackend() = default;

    // Opens the named port for this program alone. False when it does not exist or is held.
    virtual bool OpenDevice(const std::string& portName) = 0;

    // The three set-up steps of an open; each is tried whatever the one before gave.
    virtual bool SetEventMask() = 0;                               // no events watched
    virtual bool SetTimeouts(const SerialTimeouts& timeouts) = 0;  // kept for Read and Write
    virtual bool SetLineSettings(const LineSettings& settings) = 0;

    virtual void CloseDevice() = 0;

    // Writes the bytes, giving up at the write deadline; returns how many went out.
    virtual std::size_t Write(std::span<const std::uint8_t> bytes) = 0;

    // Returns as soon as buffer.size() bytes have arrived, or at the read deadline with what has.
    // A device that is gone returns at once.
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;

    // Received bytes waiting to be read; clears any line-error condition.
    virtual std::size_t BytesWaiting() = 0;

    // The system's reason for the last failure, for detail beside the editor's own text.
    virtual std::string LastError() const = 0;

    // Lines that cannot tell a failure from a time-out always read as Working.
    virtual LineHealth Health() const { return LineHealth::Working; }
};

}  // namespace tessera
