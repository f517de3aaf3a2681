#pragma once
// The serial line through the Win32 comm calls themselves: an exclusive handle without
// overlapped I/O, whose time-outs and line settings make reads and writes end on their own.

#include <string>

#include "device/SerialBackend.h"

namespace tessera {

class Win32Backend final : public SerialBackend {
  public:
    Win32Backend() = default;
    ~Win32Backend() override { CloseDevice(); }
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    bool OpenDevice(const std::string& portName) override;
    bool SetEventMask() override;
    bool SetTimeouts(const SerialTimeouts& timeouts) override;
    bool SetLineSettings(const LineSettings& settings) override;
    void CloseDevice() override;
    std::size_t Write(std::span<const std::uint8_t> bytes) override;
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    std::size_t BytesWaiting() override;
    std::string LastError() const override { return lastError_; }
    LineHealth Health() const override { return health_; }

  private:
    void Fail(const char* call);
    // A read or write the system failed: the line is gone or failed, as the error says.
    void FailLine(const char* call);

    void* handle_ = nullptr;  // a HANDLE; null when no port is open
    LineHealth health_ = LineHealth::Working;
    std::string lastError_;
};

// The device name CreateFileA opens for a port name: "COM12" -> "\\.\COM12", so that ports
// above COM9 open too; a name already in the device namespace is kept.
std::string DeviceNameOf(const std::string& portName);

}  // namespace tessera
