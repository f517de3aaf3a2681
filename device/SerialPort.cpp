/*
 * Gives the editor one SerialPort over any SerialBackend and Clock. Open closes any earlier port,
 * keeps the cut name and line settings, opens the device and runs all three set-up steps, and
 * closes the device again if any step failed. Only a full success sets open_, and open_ gates
 * Write, Read and BytesWaiting. Write holds the caller on the clock for the bytes' line time,
 * capped by the write deadline, and then adds the pacing pause. Every count goes back to the
 * caller as an int.
 */
#include "device/SerialPort.h"

#include <algorithm>
#include <limits>

namespace tessera {
namespace {

// Counts above INT_MAX come back as INT_MAX, so a huge size_t never turns into a negative int
// result.
int ClampCount(std::size_t count) {
    return count > static_cast<std::size_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(count);
}

}  // namespace

int SerialPort::Open(std::string_view portName, int baudRate, int parity) {
    // Clearing the error here means a successful Open leaves LastOpenError empty.
    Close();
    lastOpenError_.clear();
    if (portName.empty()) {
        return kOpenNoName;
    }
    // The name is cut before it reaches the backend; for example "COM1234567890" is opened as
    // "COM1234567".
    portName_ = std::string(portName.substr(0, kPortNameLength));
    baudRate_ = baudRate;
    parity_ = parity;

    if (!backend_.OpenDevice(portName_)) {
        lastOpenError_ = backend_.LastError();
        return kOpenDeviceFailed;
    }
    // open_ is still false at this point, so if a step fails the device must be closed directly,
    // because Close would skip it.
    int result = kOpenOk;
    if (!backend_.SetEventMask()) {
        result = kOpenEventMaskFailed;
    }
    if (!backend_.SetTimeouts(timeouts_)) {
        result = kOpenTimeoutsFailed;
    }
    if (!backend_.SetLineSettings(LineSettings{baudRate, parity})) {
        result = kOpenLineSettingsFailed;
    }
    if (result != kOpenOk) {
        lastOpenError_ = backend_.LastError();
        backend_.CloseDevice();
        return result;
    }
    open_ = true;
    return kOpenOk;
}

void SerialPort::Close() {
    if (open_) {
        backend_.CloseDevice();
    }
    open_ = false;
}

int SerialPort::Write(std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    if (open_) {
        const Clock::Duration start = clock_.Now();
        written = backend_.Write(bytes);
        // A driver (or an adapter's own FIFO) may report bytes gone that are still on the wire.
        const Clock::Duration lineTime = protocol::LineTime(baudRate_, written);
        // The wait is measured from before the backend's write, so time spent blocking inside it
        // counts toward the wait. A line time longer than the write deadline is cut to that
        // deadline.
        clock_.WaitUntil(
            start + std::min<Clock::Duration>(lineTime, timeouts_.WriteDeadline(bytes.size())));
    }
    // The pause follows the requested size, not the number written, and it still runs when no port
    // is open.
    clock_.Sleep(protocol::WritePacingPause(bytes.size()));
    return ClampCount(written);
}

int SerialPort::WriteByte(std::uint8_t byte) {
    return Write(std::span(&byte, 1));
}

int SerialPort::Read(std::span<std::uint8_t> buffer) {
    // An empty buffer returns 0 without calling the backend.
    if (!open_ || buffer.empty()) {
        return 0;
    }
    return ClampCount(backend_.Read(buffer));
}

int SerialPort::BytesWaiting() {
    if (!open_) {
        return 0;
    }
    return ClampCount(backend_.BytesWaiting());
}

}  // namespace tessera
