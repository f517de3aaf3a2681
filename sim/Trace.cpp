/*
 * Writes a line log of a simulated line. Open creates the file, keeps the start time and writes
 * the header. Received, Sent and Note then add lines timed from that start, and they do nothing
 * until the file is open.
 */
#include "sim/Trace.h"

#include "device/LineLogFormat.h"

namespace tessera::sim {

std::string Trace::Open(const std::string& path, Clock::Duration start) {
    // On failure nothing is written and start_ is left as it was.
    if (std::string error = file_.Open(path); !error.empty()) {
        return error;
    }
    start_ = start;
    file_.Append(line_log::kHeader);
    return {};
}

void Trace::Bytes(Clock::Duration at, std::string_view who, std::span<const std::uint8_t> bytes,
                  bool garbled) {
    // Empty batches give no line.
    if (!file_.IsOpen() || bytes.empty()) {
        return;
    }
    file_.Append(line_log::BytesLine(at - start_, who, bytes,
                                     garbled ? "(garbled: line settings differ)" : ""));
}

void Trace::Received(Clock::Duration at, std::span<const std::uint8_t> bytes, bool garbled) {
    Bytes(at, line_log::kEditor, bytes, garbled);
}

void Trace::Sent(Clock::Duration at, std::span<const std::uint8_t> bytes, bool garbled) {
    Bytes(at, line_log::kUnit, bytes, garbled);
}

void Trace::Note(Clock::Duration at, const std::string& text) {
    if (!file_.IsOpen()) {
        return;
    }
    file_.Append(line_log::NoteLine(at - start_, text));
}

}  // namespace tessera::sim
