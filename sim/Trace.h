#pragma once
// A record of every byte each way on a simulated line, with the time since the simulator started.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "device/Clock.h"
#include "platform/LineLogFile.h"

namespace tessera::sim {

class Trace {
  public:
    // Starts writing to `path`; returns the system's reason on failure, empty on success.
    std::string Open(const std::string& path, Clock::Duration start);

    // One line per batch: the time, who sent it, the bytes in hex and as text.
    void Received(Clock::Duration at, std::span<const std::uint8_t> bytes, bool garbled);
    void Sent(Clock::Duration at, std::span<const std::uint8_t> bytes, bool garbled);
    void Note(Clock::Duration at, const std::string& text);
    // Why the trace does not hold every line; empty while it does.
    std::string WriteError() const { return file_.WriteError(); }

  private:
    void Bytes(Clock::Duration at, std::string_view who, std::span<const std::uint8_t> bytes,
               bool garbled);

    LineLogFile file_;
    Clock::Duration start_{0};
};

}  // namespace tessera::sim
