/*
 * Provides the shared test rig: a simulated processor and line on a simulated clock, a recording
 * host, and the two window images, all passed to DeviceTransaction by Run. The line's events and
 * the host's events are merged by TraceSince into one ordered list of short text tokens, and the
 * transfer tests compare their expectations against that list. Each host event records how many
 * line events had happened before it, which is what lets the merge interleave the two. The other
 * helpers pull writes, pauses and open speeds out of the line events, and ServeImageOnRequests
 * answers download requests with a given image.
 */
#include "tests/transfer/TransferRig.h"

#include <algorithm>
#include <cctype>

#include "device/CommandExchange.h"
#include "device/Protocol.h"
#include "image/Conversion.h"
#include "image/SampleImage.h"

namespace tessera::testing {
namespace {

using sim::LineEvent;

std::string WriteToken(const Bytes& bytes) {
    // A write is shown as text only if it is no longer than the longest command and every byte is
    // printable. Anything else, such as a 256-byte block, is shown as "> [256 bytes]".
    const bool command = bytes.size() <= protocol::kLongestCommand &&
                         std::all_of(bytes.begin(), bytes.end(),
                                     [](std::uint8_t b) { return std::isprint(b) != 0; });
    if (command) {
        return "> " + std::string(bytes.begin(), bytes.end());
    }
    return "> [" + std::to_string(bytes.size()) + " bytes]";
}

std::string HostToken(const HostEvent& event) {
    if (event.kind == HostEvent::Kind::Status) {
        return "status: " + event.text;
    }
    // Any icon other than Stop, including None, is rendered as "box: ".
    return (event.icon == MessageIcon::Stop ? "stop: " : "box: ") + event.text;
}

std::string LineToken(const LineEvent& event) {
    switch (event.kind) {
        case LineEvent::Kind::Open:
            // An open that was refused is recorded with a baud of 0 or less.
            return event.baud > 0 ? "open " + std::to_string(event.baud) : "open refused";
        case LineEvent::Kind::Close:
            return "close";
        case LineEvent::Kind::Write:
            return WriteToken(event.bytes);
        case LineEvent::Kind::Pause: {
            // Appended: GCC 12 at -O3 misreads "p" + a temporary string as an overlapping copy.
            std::string token = "p";
            // The pause is truncated to whole milliseconds.
            token += std::to_string(
                std::chrono::duration_cast<std::chrono::milliseconds>(event.length).count());
            return token;
        }
        case LineEvent::Kind::Read:
            // Reads produce an empty token, which TraceSince drops.
            break;
    }
    return {};
}

}  // namespace

std::string RecordingHost::LastStatus() const {
    // Scans from the newest event backwards and returns an empty string when no status was ever
    // shown.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->kind == HostEvent::Kind::Status) {
            return it->text;
        }
    }
    return {};
}

std::vector<std::pair<std::string, MessageIcon>> RecordingHost::Messages() const {
    std::vector<std::pair<std::string, MessageIcon>> messages;
    for (const HostEvent& event : events) {
        if (event.kind == HostEvent::Kind::Message) {
            messages.emplace_back(event.text, event.icon);
        }
    }
    return messages;
}

Rig::Rig(sim::ProcessorConfig config)
    : processor(std::move(config)), sim(clock, processor, "COM1") {
    // The extended image is derived from the compact sample, so both window images start out
    // consistent with each other.
    compact = MakeSampleCompactImage(7);
    CompactToExtended(compact, extended);
}

TransactionResult Rig::Run(TransferDirection direction, int baud, const std::string& portName) {
    return DeviceTransaction({line, clock, host, compact, extended, stop}, portName, baud,
                             direction);
}

std::size_t Rig::Connect(int baud) {
    // Drives the same opening as a transaction directly through the port: connect at 9600, access
    // code, handshake, speed change, then close, pause and reopen at the new speed. It returns the
    // event index reached, so a test can trace only what follows.
    port.Open("COM1", protocol::kConnectBaud, protocol::kParityNone);
    SendCommand(port, protocol::kAccessCode);
    port.WriteByte(protocol::kHandshake);
    ReadReply(port, protocol::kHandshakeReplyLength);
    SendCommand(port, protocol::SpeedChangeCommand(baud));
    port.Close();
    clock.Sleep(protocol::kReopenPause);
    port.Open("COM1", baud, protocol::kParityNone);
    DrainInput(port);
    port.WriteByte(protocol::kHandshake);
    ReadReply(port, protocol::kHandshakeReplyLength);
    return Mark();
}

Trace Rig::TraceSince(std::size_t from) const {
    Trace trace;
    const auto& lineEvents = sim.Events();
    auto hostEvent = host.events.begin();
    // The loop runs one step past the last line event so that host events recorded after the final
    // line event are still emitted.
    for (std::size_t i = 0; i <= lineEvents.size(); ++i) {
        // Host events are emitted before line event i when their afterLineEvents is at most i. For
        // example, an event recorded after three line events lands between events 2 and 3. The
        // merge relies on host events being stored in non-decreasing afterLineEvents order.
        for (; hostEvent != host.events.end() && hostEvent->afterLineEvents <= i; ++hostEvent) {
            // Host events before `from` are stepped over but not emitted, so the iterator stays in
            // line with i.
            if (i >= from) {
                trace.push_back(HostToken(*hostEvent));
            }
        }
        if (i < lineEvents.size() && i >= from) {
            std::string token = LineToken(lineEvents[i]);
            if (!token.empty()) {
                trace.push_back(std::move(token));
            }
        }
    }
    return trace;
}

std::vector<Bytes> Rig::WritesSince(std::size_t from) const {
    std::vector<Bytes> writes;
    const auto& events = sim.Events();
    // from is an index into the line events, the same kind of index that Mark and
    // milestone.afterLineEvents hold.
    for (std::size_t i = from; i < events.size(); ++i) {
        if (events[i].kind == LineEvent::Kind::Write) {
            writes.push_back(events[i].bytes);
        }
    }
    return writes;
}

std::vector<std::string> Rig::WrittenTextsSince(std::size_t from) const {
    std::vector<std::string> texts;
    for (const Bytes& write : WritesSince(from)) {
        // The bytes are copied as they are, so block writes come out as strings of raw bytes.
        texts.emplace_back(write.begin(), write.end());
    }
    return texts;
}

std::vector<std::chrono::milliseconds> Rig::PausesSince(std::size_t from) const {
    std::vector<std::chrono::milliseconds> pauses;
    const auto& events = sim.Events();
    for (std::size_t i = from; i < events.size(); ++i) {
        if (events[i].kind == LineEvent::Kind::Pause) {
            pauses.push_back(
                std::chrono::duration_cast<std::chrono::milliseconds>(events[i].length));
        }
    }
    return pauses;
}

std::vector<int> Rig::OpenBauds() const {
    std::vector<int> bauds;
    for (const LineEvent& event : sim.Events()) {
        if (event.kind == LineEvent::Kind::Open) {
            // A refused open is included with its non-positive baud.
            bauds.push_back(event.baud);
        }
    }
    return bauds;
}

void Rig::ServeImageOnRequests(Bytes image) {
    served_ = std::move(image);
    servedPosition_ = 0;
    // This replaces any beforeWrite hook already installed. The lambda's own copy of the previous
    // write lets it see a length written as the write after the length letter.
    line.beforeWrite = [this,
                        previous = std::string()](std::span<const std::uint8_t> bytes) mutable {
        const std::string text(bytes.begin(), bytes.end());
        if (previous == std::string(1, protocol::kBlockLengthLetter)) {
            // The length is parsed as hex, so "000100" requests 256 bytes. Text that is not hex
            // makes stoul throw.
            requestedLength_ = std::stoul(text, nullptr, 16);
        }
        if (text == std::string(1, protocol::kDownloadNext)) {
            // Each download request delivers at most the requested length from the current
            // position. A 300-byte image requested 256 at a time gives 256, then 44, then empty
            // deliveries.
            const std::size_t count = std::min(requestedLength_, served_.size() - servedPosition_);
            const auto start = served_.begin() + static_cast<std::ptrdiff_t>(servedPosition_);
            sim.Deliver(Bytes(start, start + static_cast<std::ptrdiff_t>(count)));
            servedPosition_ += count;
        }
        previous = text;
    };
}

Trace Repeated(Trace head, const Trace& part, int times) {
    // When times is zero or negative, head is returned unchanged.
    for (int i = 0; i < times; ++i) {
        head.insert(head.end(), part.begin(), part.end());
    }
    return head;
}

}  // namespace tessera::testing
