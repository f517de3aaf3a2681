/*
 * Drives a serial port through the Win32 comm calls. OpenDevice opens the port exclusively and
 * without overlapped I/O and stores its handle. SetEventMask, SetTimeouts and SetLineSettings then
 * configure that handle, and Write, Read and BytesWaiting use it. A failing call puts the call's
 * name and the system's reason into lastError_. The line calls also sort the error into health_,
 * which OpenDevice and CloseDevice set back to Working.
 */
#include "platform/windows/Win32Backend.h"

#include <windows.h>

#include <chrono>

#include "platform/windows/WinText.h"

namespace tessera {
namespace {

HANDLE AsHandle(void* handle) {
    return static_cast<HANDLE>(handle);
}

DWORD Milliseconds(std::chrono::milliseconds length) {
    return static_cast<DWORD>(length.count());
}

// Zeroed first, so every field not set here is 0 (no flow control, no error or event characters).
DCB LineRecord(const LineSettings& settings) {
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = static_cast<DWORD>(settings.baudRate);
    dcb.fBinary = 1;
    // Any parity other than odd or even gives no parity bit and no parity checking.
    const bool odd = settings.parity == protocol::kParityOdd;
    const bool even = settings.parity == protocol::kParityEven;
    dcb.fParity = odd || even ? 1 : 0;
    dcb.Parity = odd ? ODDPARITY : even ? EVENPARITY : NOPARITY;
    dcb.ByteSize = 8;
    dcb.StopBits = ONESTOPBIT;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.XonLim = 2;
    dcb.XoffLim = 4;
    dcb.XonChar = 0x13;
    dcb.XoffChar = 0x19;
    return dcb;
}

}  // namespace

static_assert(sizeof(DCB) == 28, "the line settings record the comm calls expect");

std::string DeviceNameOf(const std::string& portName) {
    // This is a prefix test: rfind from position 0 matches only at the start, so "\\.\COM3" and
    // any other name already beginning with two backslashes comes back unchanged.
    if (portName.rfind("\\\\", 0) == 0) {
        return portName;
    }
    return "\\\\.\\" + portName;
}

void Win32Backend::Fail(const char* call) {
    lastError_ = std::string(call) + ": " + SystemReason(::GetLastError());
}

void Win32Backend::FailLine(const char* call) {
    // Kept in a local because the one code is both formatted and classified below.
    const DWORD error = ::GetLastError();
    lastError_ = std::string(call) + ": " + SystemReason(error);
    // What the serial drivers answer once their device has been unplugged.
    const bool gone = error == ERROR_DEVICE_REMOVED || error == ERROR_DEVICE_NOT_CONNECTED ||
                      error == ERROR_BAD_COMMAND || error == ERROR_ACCESS_DENIED ||
                      error == ERROR_FILE_NOT_FOUND;
    // A time-out is how a paced line waits, not a failure of it.
    const bool timedOut = error == ERROR_SEM_TIMEOUT || error == ERROR_TIMEOUT;
    // Gone overrides every other state and stays until OpenDevice or CloseDevice. Failed is set
    // only from Working, so an earlier Gone is kept, and time-outs leave the health as it was.
    if (gone) {
        health_ = LineHealth::Gone;
    } else if (!timedOut && health_ == LineHealth::Working) {
        health_ = LineHealth::Failed;
    }
}

bool Win32Backend::OpenDevice(const std::string& portName) {
    // Closing first releases any earlier handle and resets the health, so one object can open
    // ports one after another.
    CloseDevice();
    lastError_.clear();
    health_ = LineHealth::Working;
    const std::string device = DeviceNameOf(portName);
    // Share mode 0 makes the handle exclusive, so a port another program holds fails with access
    // denied or a sharing violation. Flags 0 mean no overlapped I/O, so reads and writes block
    // until they are done or have timed out.
    const HANDLE handle = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        lastError_ = portName + ": " + SystemReason(error);
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            lastError_ += " (another program has the port open)";
        } else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            lastError_ += " (no such port here: \"tessera-cli ports\" lists those present)";
        }
        return false;
    }
    handle_ = handle;
    return true;
}

bool Win32Backend::SetEventMask() {
    // A mask of 0 asks for no comm events to be watched.
    if (::SetCommMask(AsHandle(handle_), 0) == 0) {
        Fail("SetCommMask");
        return false;
    }
    return true;
}

bool Win32Backend::SetTimeouts(const SerialTimeouts& timeouts) {
    COMMTIMEOUTS record{};
    // With the interval time-out at 0, only the totals limit a call. A read of n bytes ends after
    // n times the multiplier plus the constant: a 2 ms multiplier and a 100 ms constant give up on
    // 50 bytes after 200 ms.
    record.ReadIntervalTimeout = 0;
    record.ReadTotalTimeoutMultiplier = Milliseconds(timeouts.readMultiplier);
    record.ReadTotalTimeoutConstant = Milliseconds(timeouts.readConstant);
    record.WriteTotalTimeoutMultiplier = Milliseconds(timeouts.writeMultiplier);
    record.WriteTotalTimeoutConstant = Milliseconds(timeouts.writeConstant);
    if (::SetCommTimeouts(AsHandle(handle_), &record) == 0) {
        Fail("SetCommTimeouts");
        return false;
    }
    return true;
}

bool Win32Backend::SetLineSettings(const LineSettings& settings) {
    DCB dcb = LineRecord(settings);
    if (::SetCommState(AsHandle(handle_), &dcb) == 0) {
        Fail("SetCommState");
        return false;
    }
    return true;
}

void Win32Backend::CloseDevice() {
    if (handle_ != nullptr) {
        ::CloseHandle(AsHandle(handle_));
        handle_ = nullptr;
    }
    health_ = LineHealth::Working;
}

std::size_t Win32Backend::Write(std::span<const std::uint8_t> bytes) {
    if (handle_ == nullptr) {
        return 0;
    }
    // Without overlapped I/O the call returns once the bytes have left or the write time-out
    // has passed, with the count that went.
    DWORD written = 0;
    if (::WriteFile(AsHandle(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                    nullptr) == 0) {
        // Whatever count the system reported in written is still returned, so the caller sees how
        // far a failed write got.
        FailLine("WriteFile");
    }
    return written;
}

std::size_t Win32Backend::Read(std::span<std::uint8_t> buffer) {
    if (handle_ == nullptr) {
        return 0;
    }
    DWORD got = 0;
    if (::ReadFile(AsHandle(handle_), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                   nullptr) == 0) {
        FailLine("ReadFile");
        return 0;
    }
    return got;
}

std::size_t Win32Backend::BytesWaiting() {
    if (handle_ == nullptr) {
        return 0;
    }
    DWORD errors = 0;
    COMSTAT status{};
    // ClearCommError clears the port's error state so that I/O can go on. It also reports, in
    // cbInQue, the bytes received but not yet read.
    if (::ClearCommError(AsHandle(handle_), &errors, &status) == 0) {
        FailLine("ClearCommError");
        return 0;
    }
    return status.cbInQue;
}

}  // namespace tessera
