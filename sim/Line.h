#pragma once
// The wire between editor and processor: bytes take 10 bit times each at the sender's speed, and a
// receiver set to other line settings than the sender's gets garbage.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "sim/Processor.h"

namespace tessera::sim {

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
// sent at, one after the other.
class Transmitter {
  public:
    struct Byte {
        std::uint8_t value = 0;
        Duration due{0};  // when the byte has fully arrived at the other end
        int baud = 0;
    };

    void Push(const Transmission& transmission, Duration now);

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
