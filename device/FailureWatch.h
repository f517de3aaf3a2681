#pragma once
// Why a line failed, in the user's words: a decorator around the line's backend that keeps the
// first real failure of a transaction (a port that would not open, a device that went, a write
// that gave up). Reads that end at their deadline are how the protocol waits: no failure.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "device/SerialBackend.h"

namespace tessera {

class FailureWatch final : public SerialBackend {
  public:
    explicit FailureWatch(SerialBackend& inner) : inner_(inner) {}

    bool OpenDevice(const std::string& portName) override;
    bool SetEventMask() override { return Opened(inner_.SetEventMask()); }
    bool SetTimeouts(const SerialTimeouts& timeouts) override {
        return Opened(inner_.SetTimeouts(timeouts));
    }
    bool SetLineSettings(const LineSettings& settings) override {
        return Opened(inner_.SetLineSettings(settings));
    }
    void CloseDevice() override { inner_.CloseDevice(); }
    std::size_t Write(std::span<const std::uint8_t> bytes) override;
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    std::size_t BytesWaiting() override;
    std::string LastError() const override { return inner_.LastError(); }
    LineHealth Health() const override { return inner_.Health(); }

    // The first failure as a line of its own ("Cause: ..."); empty while there was none.
    std::string CauseLine() const;
    // `text` with the cause on the line beneath it, when there is one.
    std::string WithCause(const std::string& text) const;

  private:
    // An open's set-up step: a refusal is the first failure unless one came before.
    bool Opened(bool ok);
    // After a read or write: a line that failed or went is the failure.
    void LookAtHealth();
    void Keep(std::string cause);

    SerialBackend& inner_;
    std::string portName_;
    std::string cause_;
};

}  // namespace tessera
