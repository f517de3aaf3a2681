#pragma once
// A serial line whose far end answers from a script: each of the editor's writes brings the next
// reply of the script, its bytes arriving at the script's pace in the clock's time. What a fuzz
// input becomes, so any reply at any moment reaches the transfer code.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "device/Clock.h"
#include "device/SerialBackend.h"
#include "device/StopToken.h"

namespace tessera::fuzz {

// One reply as a script holds it: [control][length, two bytes little-endian][bytes].
// The control byte's low seven bits are the gap between the reply's bytes in quarter
// milliseconds; its high bit cuts the write that brings the reply short.
inline constexpr std::uint8_t kCutShort = 0x80;
inline constexpr std::uint8_t kGapMask = 0x7F;
inline constexpr std::chrono::microseconds kGapUnit{250};

// The two bytes before the replies. Setup bits:
inline constexpr std::uint8_t kSetupDownload = 0x01;      // else an upload
inline constexpr std::uint8_t kSetupBaudMask = 0x06;      // index into the offered speeds, << 1
inline constexpr std::uint8_t kSetupRefuseOpen = 0x08;    // the first open finds no port
inline constexpr std::uint8_t kSetupRefuseReopen = 0x10;  // the reopen's line settings fail
inline constexpr std::uint8_t kSetupCorruptImage = 0x20;  // the editor's images fail their check
// ...then the number of the write at which the user asks to stop (0: never).
inline constexpr std::size_t kHeaderLength = 2;

struct Reply {
    std::uint8_t control = 0;
    std::vector<std::uint8_t> bytes;
};

// The script's bytes for `setup`, `stopAtWrite` and `replies`, as a seed file holds them.
std::vector<std::uint8_t> EncodeScript(std::uint8_t setup, std::uint8_t stopAtWrite,
                                       const std::vector<Reply>& replies);

class ScriptedLine final : public SerialBackend {
  public:
    // `replies` is the script after its header; it must outlive the line.
    ScriptedLine(Clock& clock, StopToken& stop, std::uint8_t setup, std::uint8_t stopAtWrite,
                 std::span<const std::uint8_t> replies);

    bool OpenDevice(const std::string& portName) override;
    bool SetEventMask() override { return true; }
    bool SetTimeouts(const SerialTimeouts& timeouts) override;
    bool SetLineSettings(const LineSettings& settings) override;
    void CloseDevice() override;
    std::size_t Write(std::span<const std::uint8_t> bytes) override;
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    std::size_t BytesWaiting() override;
    std::string LastError() const override { return lastError_; }

    bool IsOpen() const { return open_; }
    std::size_t Writes() const { return writes_; }

  private:
    struct Arriving {
        std::uint8_t value;
        Clock::Duration arrival;
    };

    // Queues the script's next reply from now on; returns its control byte (0 once it has run out).
    std::uint8_t NextReply();
    std::size_t Arrived(Clock::Duration by) const;

    Clock& clock_;
    StopToken& stop_;
    std::uint8_t setup_;
    std::size_t stopAtWrite_;
    std::span<const std::uint8_t> script_;
    std::deque<Arriving> inbox_;
    SerialTimeouts timeouts_;
    int opens_ = 0;
    std::size_t writes_ = 0;
    bool open_ = false;
    std::string lastError_;
};

}  // namespace tessera::fuzz
