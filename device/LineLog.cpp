/*
 * Implements the line log: LineLog stamps each byte run and note with the time since it was made
 * and hands the text to a sink. LoggingBackend and LoggingClock pass every call on to the real
 * backend and clock and report what they saw to that log. LoggedLine builds the log first, so both
 * decorators share its start time.
 */
#include "device/LineLog.h"

#include <chrono>
#include <cstdio>

#include "device/LineLogFormat.h"

namespace tessera {
namespace {

// Milliseconds with the microseconds that matter: "18", "26.667".
std::string Millis(Clock::Duration length) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(length).count();
    char text[32];
    // Whole milliseconds print without a fraction ("18"), others with three decimals, so 26667 µs
    // prints "26.667"; anything below a microsecond is dropped first.
    if (micros % 1000 == 0) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(micros / 1000));
    } else {
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(micros) / 1000.0);
    }
    return text;
}

const char* ParityName(int parity) {
    switch (parity) {
        case protocol::kParityOdd:
            return "odd";
        case protocol::kParityEven:
            return "even";
        // Any value other than odd and even is logged as none.
        default:
            return "none";
    }
}

}  // namespace

LineLog::LineLog(LineLogSink& sink, const Clock& clock)
    : sink_(sink), clock_(clock), start_(clock.Now()) {
    // The header goes out before any line the decorators append.
    sink_.Append(line_log::kHeader);
}

void LineLog::Bytes(std::string_view who, std::span<const std::uint8_t> bytes) {
    // An empty span, such as a read that brought nothing, adds no line.
    if (!bytes.empty()) {
        sink_.Append(line_log::BytesLine(clock_.Now() - start_, who, bytes));
    }
}

void LineLog::Note(std::string_view text) {
    NoteSince(clock_.Now(), text);
}

void LineLog::NoteSince(Clock::Duration began, std::string_view text) {
    sink_.Append(line_log::NoteLine(began - start_, text));
}

bool LoggingBackend::Noted(bool ok, const std::string& what) {
    if (!ok) {
        log_.Note(what + " failed: " + inner_.LastError());
    }
    return ok;
}

bool LoggingBackend::OpenDevice(const std::string& portName) {
    portName_ = portName;
    const bool ok = inner_.OpenDevice(portName);
    // A successful open gets its own note; a failed one is noted by Noted with the system's
    // reason.
    if (ok) {
        log_.Note("open " + portName);
    }
    return Noted(ok, "open " + portName);
}

bool LoggingBackend::SetEventMask() {
    return Noted(inner_.SetEventMask(), "event mask of " + portName_);
}

bool LoggingBackend::SetTimeouts(const SerialTimeouts& timeouts) {
    return Noted(inner_.SetTimeouts(timeouts), "time-outs of " + portName_);
}

bool LoggingBackend::SetLineSettings(const LineSettings& settings) {
    const std::string what = portName_ + " at " + std::to_string(settings.baudRate) +
                             " baud, 8 data bits, parity " + ParityName(settings.parity) +
                             ", one stop bit";
    const bool ok = inner_.SetLineSettings(settings);
    if (ok) {
        log_.Note(what);
    }
    return Noted(ok, "line settings " + what);
}

void LoggingBackend::CloseDevice() {
    inner_.CloseDevice();
    log_.Note("close " + portName_);
}

std::size_t LoggingBackend::Write(std::span<const std::uint8_t> bytes) {
    // The bytes are logged before the write, so a write that gives up still shows what was
    // offered.
    log_.Bytes(line_log::kEditor, bytes);
    const std::size_t written = inner_.Write(bytes);
    if (written < bytes.size()) {
        log_.Note("write gave up: " + std::to_string(written) + " of " +
                  std::to_string(bytes.size()) + " bytes went out (" + inner_.LastError() + ")");
    }
    return written;
}

std::size_t LoggingBackend::Read(std::span<std::uint8_t> buffer) {
    const std::size_t got = inner_.Read(buffer);
    // Only the bytes that came are logged; a short read adds a note, since reads ending at their
    // deadline are how the protocol waits.
    log_.Bytes(line_log::kUnit, buffer.first(got));
    if (got < buffer.size()) {
        log_.Note("read " + std::to_string(got) + " of " + std::to_string(buffer.size()) +
                  " bytes by the deadline");
    }
    return got;
}

void LoggingClock::Sleep(Duration length) {
    const Duration start = inner_.Now();
    inner_.Sleep(length);
    // Stamped with the pause's start, giving the requested and measured lengths, e.g. "pause 18 ms
    // (lasted 18.25 ms)".
    log_.NoteSince(
        start, "pause " + Millis(length) + " ms (lasted " + Millis(inner_.Now() - start) + " ms)");
}

}  // namespace tessera
