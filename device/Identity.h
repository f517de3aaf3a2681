#pragma once
// The processor's identity reply, its models and the firmware revision order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "image/Layout.h"

namespace tessera {

struct Identity {
    std::uint32_t revision = 0;  // six hex digits, month-day-year: 0x122204 is 22 Dec 2004
    int modelCode = 0;
    int serial = 0;
};

struct IdentityReply {
    Identity identity;      // values the reply did not supply are 0, never left over
    bool complete = false;  // all three values were read
};

// The reply is read with protocol::kIdentityFormat. An incomplete reply is an unknown device to
// the caller.
IdentityReply ParseIdentityReply(std::string_view reply);

// The reply as the unit sends it, kIdentityReplyLength characters: each value is cut to its digits.
std::string IdentityReplyText(const Identity& identity);

// -1 when a is older than b, 1 when newer, 0 when equal: compared by the last byte (year), then
// the first (month), then the middle one (day). Bits above 23 play no part.
int CompareRevision(std::uint32_t a, std::uint32_t b);

// "Alder", "Birch", "Cedar", "Damson" for model codes 0..3; nothing for any other code.
std::optional<std::string_view> ModelName(int modelCode);

// Damson keeps the extended layout; the other models the compact one.
Layout ModelLayout(int modelCode);

// The status line after a successful identification, and after an unknown model code.
std::string IdentityStatus(std::string_view modelName, const Identity& identity);
std::string UnknownDeviceStatus(const Identity& identity);

}  // namespace tessera
