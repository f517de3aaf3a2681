/*
 * Plays a fuzz script as the far end of a serial line, in the clock's virtual time. Each Write
 * counts itself, can raise the stop request at the chosen write, and pulls the script's next reply
 * into inbox_, with an arrival time for each byte. Read waits on the clock until the bytes it
 * wants have arrived or its deadline has passed, then takes them from the front of inbox_.
 * BytesWaiting counts the bytes whose time has come. Opens are counted, so the setup bits can
 * refuse the first open or the line settings of a later one.
 */
#include "fuzz/ScriptedLine.h"

#include <algorithm>

namespace tessera::fuzz {

std::vector<std::uint8_t> EncodeScript(std::uint8_t setup, std::uint8_t stopAtWrite,
                                       const std::vector<Reply>& replies) {
    std::vector<std::uint8_t> script = {setup, stopAtWrite};
    for (const Reply& reply : replies) {
        // Longer replies are cut so the two-byte length always matches the bytes that follow;
        // 70000 bytes are stored as 65535.
        const std::size_t length = std::min<std::size_t>(reply.bytes.size(), 0xFFFF);
        script.push_back(reply.control);
        // The low byte goes first, so a length of 300 (0x012C) is stored as 0x2C then 0x01.
        script.push_back(static_cast<std::uint8_t>(length & 0xFF));
        script.push_back(static_cast<std::uint8_t>(length >> 8));
        script.insert(script.end(), reply.bytes.begin(),
                      reply.bytes.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return script;
}

ScriptedLine::ScriptedLine(Clock& clock, StopToken& stop, std::uint8_t setup,
                           std::uint8_t stopAtWrite, std::span<const std::uint8_t> replies)
    : clock_(clock), stop_(stop), setup_(setup), stopAtWrite_(stopAtWrite), script_(replies) {}

bool ScriptedLine::OpenDevice(const std::string& portName) {
    (void)portName;
    ++opens_;
    // opens_ counts the refused attempt as well, so the second open succeeds.
    if (opens_ == 1 && (setup_ & kSetupRefuseOpen) != 0) {
        lastError_ = "No such file or directory";
        return false;
    }
    open_ = true;
    return true;
}

bool ScriptedLine::SetTimeouts(const SerialTimeouts& timeouts) {
    timeouts_ = timeouts;
    return true;
}

bool ScriptedLine::SetLineSettings(const LineSettings& settings) {
    (void)settings;
    // With this bit set, every open after the first fails here, so Open reports that its line
    // settings failed.
    if (opens_ > 1 && (setup_ & kSetupRefuseReopen) != 0) {
        lastError_ = "Invalid argument";
        return false;
    }
    return true;
}

void ScriptedLine::CloseDevice() {
    open_ = false;
    inbox_.clear();  // a closed port's input queue is gone
}

std::uint8_t ScriptedLine::NextReply() {
    // A tail too short for a reply header is dropped, so every later call returns 0 and queues
    // nothing.
    if (script_.size() < 3) {
        script_ = {};
        return 0;
    }
    const std::uint8_t control = script_[0];
    // A length larger than the bytes left takes only what remains; a header claiming 500 with 10
    // bytes after it queues 10.
    const std::size_t length =
        std::min<std::size_t>(script_[1] | (std::size_t{script_[2]} << 8), script_.size() - 3);
    // Control 0x84, for example, gives a gap of 4 × 250 µs = 1 ms and also sets the cut-short bit.
    const auto gap = std::chrono::duration_cast<Clock::Duration>(kGapUnit) * (control & kGapMask);
    // The far end sends in order: a reply starts after the one before it has arrived.
    Clock::Duration arrival =
        inbox_.empty() ? clock_.Now() : std::max(clock_.Now(), inbox_.back().arrival);
    // The first byte arrives one gap after the start, so control 0 makes every byte of the reply
    // arrive at once.
    for (const std::uint8_t value : script_.subspan(3, length)) {
        arrival += gap;
        inbox_.push_back({value, arrival});
    }
    script_ = script_.subspan(3 + length);
    return control;
}

// partition_point counts correctly only because NextReply appends arrival times that never
// decrease.
std::size_t ScriptedLine::Arrived(Clock::Duration by) const {
    // Arrival times only grow along the queue.
    return static_cast<std::size_t>(
        std::partition_point(inbox_.begin(), inbox_.end(),
                             [by](const Arriving& byte) { return byte.arrival <= by; }) -
        inbox_.begin());
}

std::size_t ScriptedLine::Write(std::span<const std::uint8_t> bytes) {
    ++writes_;
    // writes_ is at least 1 here, so a stopAtWrite_ of 0 never matches.
    if (writes_ == stopAtWrite_) {
        stop_.Request();
    }
    const std::uint8_t control = NextReply();
    // A cut-short write reports half its bytes, rounded down: a 5-byte write reports 2.
    return (control & kCutShort) != 0 ? bytes.size() / 2 : bytes.size();
}

std::size_t ScriptedLine::Read(std::span<std::uint8_t> buffer) {
    if (!open_) {
        return 0;
    }
    const Clock::Duration deadline = clock_.Now() + timeouts_.ReadDeadline(buffer.size());
    std::size_t count = 0;
    // If the last byte wanted arrives by the deadline, Read returns at that byte's arrival with a
    // full buffer. Otherwise it waits out the whole deadline and takes whatever had arrived by
    // then.
    if (inbox_.size() >= buffer.size() && inbox_[buffer.size() - 1].arrival <= deadline) {
        clock_.WaitUntil(inbox_[buffer.size() - 1].arrival);
        count = buffer.size();
    } else {
        clock_.WaitUntil(deadline);
        count = std::min(Arrived(deadline), buffer.size());
    }
    for (std::size_t i = 0; i < count; ++i) {
        buffer[i] = inbox_.front().value;
        inbox_.pop_front();
    }
    return count;
}

std::size_t ScriptedLine::BytesWaiting() {
    // A closed line has nothing waiting, and CloseDevice has already emptied inbox_.
    return open_ ? Arrived(clock_.Now()) : 0;
}

}  // namespace tessera::fuzz
