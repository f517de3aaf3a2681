#include "sim/Line.h"

#include <algorithm>

#include "device/Protocol.h"

namespace tessera::sim {

void Transmitter::Push(const Transmission& transmission, Duration now) {
    if (hangUp_) {
        return;  // nothing leaves a closed line
    }
    Duration start = std::max(now, lineFree_ + transmission.gapBefore);
    if (transmission.hangUp) {
        hangUp_ = std::max(now, lineFree_);
        return;
    }
    const Duration byteTime = protocol::ByteTime(transmission.baud);
    for (const std::uint8_t value : transmission.bytes) {
        start += byteTime;
        queue_.push_back({value, start, transmission.baud});
    }
    lineFree_ = std::max(lineFree_, start);
}

std::optional<Duration> Transmitter::NextDue() const {
    if (queue_.empty()) {
        return std::nullopt;
    }
    return queue_.front().due;
}

std::vector<Transmitter::Byte> Transmitter::TakeDue(Duration now) {
    std::vector<Byte> due;
    while (!queue_.empty() && queue_.front().due <= now) {
        due.push_back(queue_.front());
        queue_.pop_front();
    }
    return due;
}

}  // namespace tessera::sim
