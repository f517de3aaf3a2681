/*
 * Carries out the three low-level steps of talking to the processor over a SerialPort: discarding
 * stale input, sending a command text and reading a reply of a given length. Every pause goes
 * through the port's clock, so the timing can run in virtual time.
 */
#include "device/CommandExchange.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "device/Protocol.h"

namespace tessera {

void DrainInput(SerialPort& port) {
    port.GetClock().Sleep(protocol::kDrainPause);
    std::array<std::uint8_t, protocol::kDrainChunk> scratch{};
    // The loop ends only when a check finds nothing waiting or a read brings nothing, so input
    // that keeps arriving keeps it reading.
    for (;;) {
        const int waiting = port.BytesWaiting();
        if (waiting <= 0) {
            return;
        }
        const auto count = std::min(static_cast<std::size_t>(waiting), scratch.size());
        if (port.Read(std::span(scratch.data(), count)) <= 0) {
            return;  // the queue said bytes were there but none came: the device is gone
        }
    }
}

void SendCommand(SerialPort& port, std::string_view text) {
    if (text.empty()) {
        return;
    }
    port.WriteByte(static_cast<std::uint8_t>(text.front()));
    if (text.size() > 1) {
        const auto* rest = reinterpret_cast<const std::uint8_t*>(text.data() + 1);
        port.Write(std::span(rest, text.size() - 1));
    }
}

std::string ReadReply(SerialPort& port, int maxLength) {
    if (maxLength <= 0) {
        return {};
    }
    int waiting = port.BytesWaiting();
    for (int pauses = 0; waiting < maxLength && pauses < protocol::kReplyPollPauses; ++pauses) {
        port.GetClock().Sleep(protocol::kReplyPollPause);
        waiting = port.BytesWaiting();
    }
    if (waiting <= 0) {
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(waiting, maxLength)));
    const int read = port.Read(bytes);
    // A negative read count becomes an empty reply rather than a resize to a huge size.
    bytes.resize(static_cast<std::size_t>(std::max(read, 0)));
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace tessera
