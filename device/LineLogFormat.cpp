/*
 * Builds the text lines of a line log, each stamped with seconds and microseconds since the log
 * began.
 */
#include "device/LineLogFormat.h"

#include <cctype>
#include <chrono>
#include <cstdio>

namespace tessera::line_log {
namespace {

std::string Stamp(Clock::Duration sinceStart) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count();
    char text[32];
    // 18213 µs prints as "     0.018213 ": seconds right-aligned in six columns, microseconds
    // always six digits.
    std::snprintf(text, sizeof text, "%6lld.%06lld ", static_cast<long long>(micros / 1'000'000),
                  static_cast<long long>(micros % 1'000'000));
    return text;
}

}  // namespace

std::string BytesLine(Clock::Duration sinceStart, std::string_view who,
                      std::span<const std::uint8_t> bytes, std::string_view suffix) {
    std::string line = Stamp(sinceStart);
    line += who;
    // Names are padded to seven columns: "editor" gets one space and "unit" three, so the byte
    // columns line up.
    line.append(who.size() < 7 ? 7 - who.size() : 0, ' ');
    for (const std::uint8_t byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        line += hex;
    }
    line += "  \"";
    for (const std::uint8_t byte : bytes) {
        // Bytes that are not printable appear as '.', so the quoted text stays on one line.
        line += std::isprint(byte) != 0 ? static_cast<char>(byte) : '.';
    }
    line += '"';
    if (!suffix.empty()) {
        line += ' ';
        line += suffix;
    }
    line += '\n';
    return line;
}

std::string NoteLine(Clock::Duration sinceStart, std::string_view text) {
    std::string line = Stamp(sinceStart);
    line += "# ";
    line += text;
    line += '\n';
    return line;
}

}  // namespace tessera::line_log
