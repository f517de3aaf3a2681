/*
 * Wraps another SerialBackend and passes every call through, keeping in cause_ the first failure a
 * transaction meets. Set-up calls report refusals through Opened, and reads, writes and queue
 * checks look at the line's health afterwards. CauseLine and WithCause turn the kept cause into
 * text for the user.
 */
#include "device/FailureWatch.h"

#include <utility>

#include "common/FillMessage.h"
#include "common/Messages.h"

namespace tessera {

void FailureWatch::Keep(std::string cause) {
    // Only the first cause is kept; any later failure is dropped.
    if (cause_.empty()) {
        cause_ = std::move(cause);
    }
}

bool FailureWatch::OpenDevice(const std::string& portName) {
    // Stored before the open, so a refusal from any set-up step can name the port.
    portName_ = portName;
    return Opened(inner_.OpenDevice(portName));
}

bool FailureWatch::Opened(bool ok) {
    if (!ok) {
        Keep(FillMessageEach(msg::kCauseOpenFailedFormat, {portName_, inner_.LastError()}));
    }
    return ok;
}

void FailureWatch::LookAtHealth() {
    switch (inner_.Health()) {
        case LineHealth::Working:
            break;
        case LineHealth::Gone:
            Keep(msg::kCauseDeviceGone);
            break;
        case LineHealth::Failed:
            Keep(FillMessage(msg::kCauseLineFailedFormat, inner_.LastError()));
            break;
    }
}

std::size_t FailureWatch::Write(std::span<const std::uint8_t> bytes) {
    const std::size_t written = inner_.Write(bytes);
    // Health is looked at before the short-write check, so a line that went or failed is reported
    // rather than the short count when both happen.
    LookAtHealth();
    if (written < bytes.size()) {
        Keep(FillMessageEach(msg::kCauseWriteGaveUpFormat,
                             {std::to_string(written), std::to_string(bytes.size())}));
    }
    return written;
}

std::size_t FailureWatch::Read(std::span<std::uint8_t> buffer) {
    const std::size_t got = inner_.Read(buffer);
    LookAtHealth();
    return got;
}

std::size_t FailureWatch::BytesWaiting() {
    const std::size_t waiting = inner_.BytesWaiting();
    LookAtHealth();
    return waiting;
}

std::string FailureWatch::CauseLine() const {
    if (cause_.empty()) {
        return {};
    }
    // Some reasons end a sentence of their own.
    std::string cause = cause_;
    // A reason such as "Port busy. " becomes "Port busy" before it is put into the cause line.
    while (!cause.empty() && (cause.back() == '.' || cause.back() == ' ')) {
        cause.pop_back();
    }
    return FillMessage(msg::kCauseFormat, cause);
}

std::string FailureWatch::WithCause(const std::string& text) const {
    const std::string line = CauseLine();
    return line.empty() ? text : text + "\n" + line;
}

}  // namespace tessera
