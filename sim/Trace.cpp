#include "sim/Trace.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace tessera::sim {

Trace::~Trace() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::string Trace::Open(const std::string& path, Clock::Duration start) {
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        return std::strerror(errno);
    }
    start_ = start;
    std::fputs("# seconds   who     bytes (hex)  \"as text\"\n", file_);
    std::fflush(file_);
    return {};
}

void Trace::Stamp(Clock::Duration at) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at - start_).count();
    std::fprintf(file_, "%6lld.%06lld ", static_cast<long long>(micros / 1'000'000),
                 static_cast<long long>(micros % 1'000'000));
}

void Trace::Bytes(Clock::Duration at, const char* who, std::span<const std::uint8_t> bytes,
                  bool garbled) {
    if (file_ == nullptr || bytes.empty()) {
        return;
    }
    Stamp(at);
    std::fprintf(file_, "%-7s", who);
    for (const std::uint8_t byte : bytes) {
        std::fprintf(file_, " %02X", byte);
    }
    std::fputs("  \"", file_);
    for (const std::uint8_t byte : bytes) {
        std::fputc(std::isprint(byte) != 0 ? byte : '.', file_);
    }
    std::fputs(garbled ? "\" (garbled: line settings differ)\n" : "\"\n", file_);
    std::fflush(file_);
}

void Trace::Received(Clock::Duration at, std::span<const std::uint8_t> bytes, bool garbled) {
    Bytes(at, "editor", bytes, garbled);
}

void Trace::Sent(Clock::Duration at, std::span<const std::uint8_t> bytes, bool garbled) {
    Bytes(at, "unit", bytes, garbled);
}

void Trace::Note(Clock::Duration at, const std::string& text) {
    if (file_ == nullptr) {
        return;
    }
    Stamp(at);
    std::fprintf(file_, "# %s\n", text.c_str());
    std::fflush(file_);
}

}  // namespace tessera::sim
