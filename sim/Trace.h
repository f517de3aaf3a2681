#pragma once
// A record of every byte each way on a simulated line, with the time since the simulator started.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "device/Clock.h"

namespace tessera::sim {

class Trace {
  public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Starts writing to `path`; returns the system's reason on failure, empty on success.
    std::string Open(const std::string& path, Clock::Duration start);

    // One line per batch: the time, who sent it, the bytes in hex and as text.
    void Received(Clock::Duration at, std::span<const std::uint8_t> bytes, bool garbled);
    void Sent(Clock::Duration at, std::span<const std::uint8_t> bytes, bool garbled);
    void Note(Clock::Duration at, const std::string& text);

  private:
    void Bytes(Clock::Duration at, const char* who, std::span<const std::uint8_t> bytes,
               bool garbled);
    void Stamp(Clock::Duration at);

    std::FILE* file_ = nullptr;
    Clock::Duration start_{0};
};

}  // namespace tessera::sim
