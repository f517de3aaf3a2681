/*
 * Times the simulated processor's output. Push stamps each byte with the moment it has fully
 * arrived, back to back after whatever is already queued, and TakeDue hands bytes out once that
 * moment has passed.
 */
#include "sim/Line.h"

#include <algorithm>

#include "device/Protocol.h"

namespace tessera::sim {

bool Transmitter::Push(const Transmission& transmission, Duration now) {
    if (hangUp_) {
        return true;  // nothing leaves a closed line
    }
    if (!Fits(transmission.bytes.size())) {
        return false;
    }
    // Example: with the line free at 5 ms, a 2 ms gap and now at 3 ms, sending starts at 7 ms.
    // With byte time T the bytes arrive at 7+T, 7+2T and so on, which keeps the queue in arrival
    // order.
    Duration start = std::max(now, lineFree_ + transmission.gapBefore);
    if (transmission.hangUp) {
        hangUp_ = std::max(now, lineFree_);
        return true;
    }
    const Duration byteTime = protocol::ByteTime(transmission.baud);
    for (const std::uint8_t value : transmission.bytes) {
        start += byteTime;
        queue_.push_back({value, start, transmission.baud});
    }
    lineFree_ = std::max(lineFree_, start);
    return true;
}

std::size_t Transmitter::Clear(Duration now) {
    const std::size_t dropped = queue_.size();
    queue_.clear();
    // Pulled back to now so the next Push starts at once rather than after the dropped bytes.
    lineFree_ = std::min(lineFree_, now);
    return dropped;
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
