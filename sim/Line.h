#pragma once
// The wire between editor and processor: bytes take 10 bit times each at the sender's speed, and a
// receiver set to other line settings than the sender's gets garbage.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "device/Clock.h"

namespace tessera::sim {

using Duration = Clock::Duration;

// Bytes the processor puts on its transmit line, in order.
struct Transmission {
    std::vector<std::uint8_t> bytes;
    Duration gapBefore{0};  // the line stays idle this long after what went before
    int baud = 0;           // the processor's speed when it sent them
    bool hangUp = false;    // no bytes: the line closes once everything before has gone out
};

// What the unit's UART holds waiting to go out, as a real unit's small transmit buffer does.
inline constexpr std::size_t kTransmitBufferBytes = 4096;

// The two ends' settings as each UART sees them.
struct EndSettings {
    int baud = 0;
    bool raw8N1 = true;  // 8 data bits, no parity, one stop bit, no flow control, no translation
};

// True when a byte sent at `sender` reaches a UART set to `receiver` intact.
constexpr bool LineMatches(const EndSettings& sender, const EndSettings& receiver) {
    return sender.baud == receiver.baud && sender.raw8N1 && receiver.raw8N1;
}

// What a receiver at the wrong settings makes of a byte: never a printable character, so it
// never forms a command or an "Ok".
constexpr std::uint8_t Garble(std::uint8_t byte) {
    return static_cast<std::uint8_t>(0x80u | ((byte * 37u + 11u) & 0x7Fu));
}

// The processor's transmit side: gives each byte the time its stop bit ends at the speed it was
// sent at, one after the other, and holds at most kTransmitBufferBytes not yet fully sent.
class Transmitter {
  public:
    struct Byte {
        std::uint8_t value = 0;
        Duration due{0};  // when the byte has fully arrived at the other end
        int baud = 0;
    };

    // Queues the bytes, unless they do not fit in the buffer: then nothing is queued.
    bool Push(const Transmission& transmission, Duration now);
    bool Fits(std::size_t count) const { return count <= kTransmitBufferBytes - queue_.size(); }
    std::size_t Queued() const { return queue_.size(); }
    // Drops every byte not yet sent at `now` and returns how many; a hang-up already due stays.
    std::size_t Clear(Duration now);

    // When the next byte has fully arrived; nothing when no byte is on its way.
    std::optional<Duration> NextDue() const;
    // Bytes fully sent by `now`, oldest first; they leave the transmitter.
    std::vector<Byte> TakeDue(Duration now);
    // When the line closes, once every byte before the close has gone out.
    std::optional<Duration> HangUpTime() const { return hangUp_; }
    bool Idle() const { return queue_.empty(); }

  private:
    std::deque<Byte> queue_;
    Duration lineFree_{0};
    std::optional<Duration> hangUp_;
};

}  // namespace tessera::sim
