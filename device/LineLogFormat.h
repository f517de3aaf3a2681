#pragma once
// The one text format of a line log, shared by the editor's log and the simulator's trace, so the
// two records of one exchange can be set side by side.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "device/Clock.h"

namespace tessera::line_log {

// Who put the bytes on the line: the editor, or the processor ("unit") answering it.
inline constexpr std::string_view kEditor = "editor";
inline constexpr std::string_view kUnit = "unit";

// The first line of every log.
inline constexpr std::string_view kHeader = "# seconds   who     bytes (hex)  \"as text\"\n";

// "  0.018213 editor  4F 6B  "Ok"" and a newline; `suffix` goes after the text when not empty.
std::string BytesLine(Clock::Duration sinceStart, std::string_view who,
                      std::span<const std::uint8_t> bytes, std::string_view suffix = {});

// "  0.018213 # text" and a newline: opens, closes, pauses and reasons.
std::string NoteLine(Clock::Duration sinceStart, std::string_view text);

}  // namespace tessera::line_log
