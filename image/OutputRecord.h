#pragma once
// The 48-byte timing record of one output. Offsets are within the record; other bytes are opaque.

#include <cstddef>
#include <cstdint>

namespace tessera::output_record {

inline constexpr std::size_t kByte0 = 0;          // u8
inline constexpr std::size_t kByte1 = 1;          // u8
inline constexpr std::size_t kTiming2 = 2;        // i16, rescaled with the pixel clock
inline constexpr std::size_t kWord4 = 4;          // u16
inline constexpr std::size_t kWord6 = 6;          // u16
inline constexpr std::size_t kTiming8 = 8;        // u16, rescaled with the pixel clock
inline constexpr std::size_t kByte10 = 10;        // u8
inline constexpr std::size_t kByte11 = 11;        // u8
inline constexpr std::size_t kWord12 = 12;        // u16
inline constexpr std::size_t kActiveLines = 14;   // u16, bits 0-10 shown
inline constexpr std::size_t kTotalLines = 16;    // u16
inline constexpr std::size_t kVerticalRate = 18;  // u16, hundredths of a hertz
inline constexpr std::size_t kActivePixels = 20;  // u16, bits 0-10 shown; rescaled
inline constexpr std::size_t kTotalPixels = 22;   // u16, rescaled
inline constexpr std::size_t kTiming24 = 24;      // u16, rescaled
inline constexpr std::size_t kPixelClock = 28;    // u32, hertz
inline constexpr std::size_t kWord32 = 32;        // u16
inline constexpr std::size_t kWord34 = 34;        // u16

inline constexpr std::uint16_t kShownValueMask = 0x7FF;  // summaries show the low 11 bits

}  // namespace tessera::output_record
