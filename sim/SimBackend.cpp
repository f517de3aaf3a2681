/*
 * Simulates a serial port between the editor and a simulated processor, in virtual time. Write
 * queues the editor's bytes toward the processor at the line rate, moves the clock on and then
 * calls RunUntil. RunUntil handles due events in time order: transmitter bytes into toEditor_, the
 * hang-up, a byte into the processor, then the processor's Tick. Read moves the clock to the next
 * event again and again until enough bytes are due, the line is gone or its deadline passes. The
 * constructor makes the clock record each sleep as a Pause here, and the destructor removes that
 * hook, so the clock must outlive the backend.
 */
#include "sim/SimBackend.h"

#include <algorithm>

namespace tessera::sim {
namespace {

// Only the kind and the time are set; every other field keeps its default.
LineEvent Event(LineEvent::Kind kind, Duration time) {
    LineEvent event;
    event.kind = kind;
    event.time = time;
    return event;
}

}  // namespace

SimBackend::SimBackend(VirtualClock& clock, Processor& processor, std::string portName)
    : clock_(clock),
      processor_(processor),
      portName_(std::move(portName)),
      transmitter_(processor.Uart()) {
    // The lambda captures this, so it must not outlive the backend; see the destructor.
    clock_.SetSleepObserver([this](Duration start, Duration length) {
        LineEvent pause = Event(LineEvent::Kind::Pause, start);
        pause.length = length;
        events_.push_back(std::move(pause));
    });
}

SimBackend::~SimBackend() {
    // An empty observer stops the clock from calling into a destroyed backend.
    clock_.SetSleepObserver({});
}

bool SimBackend::OpenDevice(const std::string& portName) {
    // Catching up first means bytes the processor sent while the port was closed are dropped as
    // unheard, not handed to this new open.
    RunUntil(clock_.Now());
    // The attempt is recorded even when it fails.
    events_.push_back(Event(LineEvent::Kind::Open, clock_.Now()));
    // The checks come in this order: a wrong name or a refused device, then a gone device, then a
    // port already open; the first that matches sets lastError_.
    if (portName != portName_ || refusals_.device) {
        lastError_ = "No such file or directory";
        return false;
    }
    if (gone_) {
        lastError_ = "No such device";
        return false;
    }
    if (open_) {
        lastError_ = "Device or resource busy";
        return false;
    }
    open_ = true;
    toEditor_.clear();  // a fresh open starts with an empty receive queue
    return true;
}

bool SimBackend::SetEventMask() {
    return !refusals_.eventMask;
}

// The timeouts are kept even when the step is refused.
bool SimBackend::SetTimeouts(const SerialTimeouts& timeouts) {
    timeouts_ = timeouts;
    return !refusals_.timeouts;
}

bool SimBackend::SetLineSettings(const LineSettings& settings) {
    RunUntil(clock_.Now());
    // A baud rate of zero or less is refused, and editor_ keeps its old settings.
    if (refusals_.lineSettings || settings.baudRate <= 0) {
        lastError_ = "Invalid argument";
        return false;
    }
    editor_ = settings;
    // Only when nothing has been logged since the open is the speed put on that Open event.
    if (!events_.empty() && events_.back().kind == LineEvent::Kind::Open) {
        events_.back().baud = settings.baudRate;
    }
    return true;
}

void SimBackend::CloseDevice() {
    // Bytes still on their way to the processor stay queued; only those waiting for the editor are
    // dropped.
    RunUntil(clock_.Now());
    events_.push_back(Event(LineEvent::Kind::Close, clock_.Now()));
    open_ = false;
    toEditor_.clear();
}

EndSettings SimBackend::EditorEnd() const {
    // Parity 1 and 2 are odd and even; any other value is none, as the editor's driver takes it.
    const bool noParity = editor_.parity != 1 && editor_.parity != 2;
    return {editor_.baudRate, noParity};
}

std::size_t SimBackend::Write(std::span<const std::uint8_t> bytes) {
    const Duration now = clock_.Now();
    RunUntil(now);
    // For example, with a ByteTime of 1 ms, now at 0, a deadline of 3 ms and 5 bytes: bytes end at
    // 1, 2 and 3 ms, the fourth would end at 4 ms and is cut, so 3 are written and the clock goes
    // to the deadline.
    const Duration deadline = now + timeouts_.WriteDeadline(bytes.size());
    const EndSettings sender = EditorEnd();
    const Duration byteTime = protocol::ByteTime(sender.baud);
    // Each byte leaves after the one before it; those that cannot be gone by the deadline are
    // discarded, as the driver's queue is flushed then.
    std::size_t written = 0;
    // A write cannot start before the previous write's last byte has left.
    Duration at = std::max(now, toProcessorFree_);
    while (!gone_ && written < bytes.size()) {
        // When the countdown reaches zero, the stall starts where this byte would start; the reset
        // makes it happen only once.
        if (holdAfter_ && *holdAfter_ == 0) {
            heldUntil_ = at + holdLength_;
            holdAfter_.reset();
        }
        const Duration end = std::max(at, heldUntil_) + byteTime;
        if (end > deadline) {
            break;
        }
        at = end;
        toProcessor_.push_back({bytes[written], at, sender});
        ++written;
        if (holdAfter_) {
            --*holdAfter_;
        }
    }
    // The next write begins from here.
    toProcessorFree_ = at;
    LineEvent write = Event(LineEvent::Kind::Write, now);
    // All the bytes asked for are kept, written included, so Writes and WrittenText also show
    // bytes that were cut off.
    write.bytes.assign(bytes.begin(), bytes.end());
    write.written = written;
    events_.push_back(std::move(write));
    if (!gone_) {
        // A full write returns when its last byte is gone and a short one at its deadline; once
        // the line is gone, time does not move.
        clock_.AdvanceTo(written == bytes.size() ? at : deadline);
        RunUntil(clock_.Now());
    }
    return written;
}

void SimBackend::HoldOutput(std::size_t afterBytes, Duration length) {
    holdAfter_ = afterBytes;
    holdLength_ = length;
}

void SimBackend::Deliver(std::span<const std::uint8_t> bytes) {
    // New bytes queue behind any still waiting for the editor and are spaced by the editor's own
    // rate, so they always arrive intact.
    Duration at = std::max(clock_.Now(), toEditor_.empty() ? Duration{0} : toEditor_.back().due);
    for (const std::uint8_t value : bytes) {
        at += protocol::ByteTime(editor_.baudRate);
        toEditor_.push_back({value, at, editor_.baudRate});
    }
}

// Each round finds the earliest pending moment among four sources and handles everything due at
// it; it stops when nothing is pending or the next moment is after time.
void SimBackend::RunUntil(Duration time) {
    for (;;) {
        std::optional<Duration> next;
        const auto consider = [&next](std::optional<Duration> at) {
            if (at && (!next || *at < *next)) {
                next = at;
            }
        };
        if (!toProcessor_.empty()) {
            consider(toProcessor_.front().arrival);
        }
        consider(processor_.NextTimer());
        consider(transmitter_.NextDue());
        // A hang-up time already handled is left out; otherwise the same past time would be chosen
        // again every round.
        if (!gone_) {
            consider(transmitter_.HangUpTime());
        }
        if (!next || *next > time) {
            return;
        }
        const Duration at = *next;
        for (const Transmitter::Byte& byte : transmitter_.TakeDue(at)) {
            if (!open_) {
                continue;  // nobody listens: the byte is lost
            }
            // A byte is garbled unless the editor's speed and parity setting match the
            // processor's.
            const bool intact = LineMatches({byte.baud, true}, EditorEnd());
            toEditor_.push_back({intact ? byte.value : Garble(byte.value), byte.due, byte.baud});
        }
        if (transmitter_.HangUpTime() && *transmitter_.HangUpTime() <= at && !gone_) {
            gone_ = true;
        }
        // At most one byte reaches the processor in a round; a second one due at the same moment
        // is taken in the next round.
        if (!toProcessor_.empty() && toProcessor_.front().arrival == at) {
            const InFlight byte = toProcessor_.front();
            toProcessor_.pop_front();
            const bool intact = LineMatches(byte.sender, {processor_.Baud(), true});
            processor_.Receive(intact ? byte.value : Garble(byte.value), at);
        }
        processor_.Tick(at);
        if (gone_) {
            toProcessor_.clear();  // what the editor still sends goes nowhere
        }
    }
}

// Counts the front bytes up to the first one not yet due.
std::size_t SimBackend::Arrived() const {
    const Duration now = clock_.Now();
    return static_cast<std::size_t>(
        std::find_if(toEditor_.begin(), toEditor_.end(),
                     [now](const Transmitter::Byte& byte) { return byte.due > now; }) -
        toEditor_.begin());
}

// Takes bytes from the front without checking due times; Read passes at most Arrived() as the
// count.
std::size_t SimBackend::Take(std::span<std::uint8_t> buffer, std::size_t count) {
    count = std::min({count, buffer.size(), toEditor_.size()});
    for (std::size_t i = 0; i < count; ++i) {
        buffer[i] = toEditor_.front().value;
        toEditor_.pop_front();
    }
    return count;
}

std::size_t SimBackend::Read(std::span<std::uint8_t> buffer) {
    const std::size_t wanted = buffer.size();
    // The deadline is fixed from the time of the call, not from each wait.
    const Duration deadline = clock_.Now() + timeouts_.ReadDeadline(wanted);
    RunUntil(clock_.Now());
    for (;;) {
        const std::size_t arrived = Arrived();
        // It returns as soon as enough bytes have arrived, the line is gone or the deadline has
        // passed, and never more than wanted.
        if (arrived >= wanted || gone_ || clock_.Now() >= deadline) {
            const std::size_t count = Take(buffer, std::min(arrived, wanted));
            LineEvent read = Event(LineEvent::Kind::Read, clock_.Now());
            read.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
            read.asked = wanted;
            events_.push_back(std::move(read));
            return count;
        }
        // Wait for whatever comes first: the wanted byte, the processor's next move, the deadline.
        Duration next = deadline;
        // When the queue already holds enough bytes, it wakes when the wanted-th one is due.
        if (toEditor_.size() >= wanted) {
            next = std::min(next, toEditor_[wanted - 1].due);
        }
        // An earlier simulation event may send more or end the line, so the wait stops at
        // whichever comes first.
        for (const auto at :
             {transmitter_.NextDue(), processor_.NextTimer(),
              toProcessor_.empty() ? std::nullopt : std::optional(toProcessor_.front().arrival),
              gone_ ? std::nullopt : transmitter_.HangUpTime()}) {
            if (at && *at < next) {
                next = *at;
            }
        }
        clock_.AdvanceTo(next);
        RunUntil(clock_.Now());
    }
}

// The simulation catches up first so that bytes due by now are counted.
std::size_t SimBackend::BytesWaiting() {
    RunUntil(clock_.Now());
    return Arrived();
}

std::vector<std::vector<std::uint8_t>> SimBackend::Writes() const {
    std::vector<std::vector<std::uint8_t>> writes;
    for (const LineEvent& event : events_) {
        if (event.kind == LineEvent::Kind::Write) {
            writes.push_back(event.bytes);
        }
    }
    return writes;
}

std::string SimBackend::WrittenText() const {
    std::string text;
    for (const LineEvent& event : events_) {
        if (event.kind == LineEvent::Kind::Write) {
            text.append(event.bytes.begin(), event.bytes.end());
        }
    }
    return text;
}

}  // namespace tessera::sim
