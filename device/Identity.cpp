/*
 * Reads and writes the processor's identity reply, orders firmware revisions, maps model codes to
 * names and layouts, and builds the status lines that report an identification. ParseIdentityReply
 * and IdentityReplyText are the two directions of the same fixed text, one with sscanf and the
 * other with snprintf.
 */
#include "device/Identity.h"

#include <string>

#include "common/FillMessage.h"
#include "common/Messages.h"
#include "device/Protocol.h"

namespace tessera {
namespace {

// `value` in lower-case hex digits, zeros in front up to `width`.
std::string Hex(unsigned value, std::size_t width) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdef"[value % 16]);
        value /= 16;
    } while (value != 0);
    // Width only pads and never cuts: Hex(0x1a, 1) gives "1a" and Hex(5, 6) gives "000005".
    return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

int RevisionByte(std::uint32_t revision, int shift) {
    return static_cast<int>((revision >> shift) & 0xFFu);
}

}  // namespace

IdentityReply ParseIdentityReply(std::string_view reply) {
    const std::string text(reply);  // sscanf needs the terminating zero
    unsigned revision = 0;
    unsigned model = 0;
    unsigned serial = 0;
    // read counts the converted fields, so only read == 3 marks the reply complete; an empty reply
    // makes sscanf return EOF.
    const int read =
        std::sscanf(text.c_str(), protocol::kIdentityFormat, &revision, &model, &serial);
    return {Identity{revision, static_cast<int>(model), static_cast<int>(serial)}, read == 3};
}

std::string IdentityReplyText(const Identity& identity) {
    char text[protocol::kIdentityReplyLength + 1];
    // The masks cut the values to 6, 2 and 4 hex digits, so the text is at most
    // kIdentityReplyLength characters and fits the buffer with its terminating zero.
    std::snprintf(text, sizeof text, protocol::kIdentityReplyFormat,
                  static_cast<unsigned>(identity.revision & 0xFFFFFFu),
                  static_cast<unsigned>(identity.modelCode) & 0xFFu,
                  static_cast<unsigned>(identity.serial) & 0xFFFFu);
    return text;
}

int CompareRevision(std::uint32_t a, std::uint32_t b) {
    // Trace: a = 0x010105, b = 0x122204: the shift-0 bytes are 0x05 and 0x04, so a counts as newer
    // (1) without the other bytes being looked at.
    for (const int shift : {0, 16, 8}) {
        const int byteA = RevisionByte(a, shift);
        const int byteB = RevisionByte(b, shift);
        if (byteA != byteB) {
            return byteA < byteB ? -1 : 1;
        }
    }
    return 0;
}

std::optional<std::string_view> ModelName(int modelCode) {
    if (modelCode < 0 || modelCode >= static_cast<int>(protocol::kModelNames.size())) {
        return std::nullopt;
    }
    return protocol::kModelNames[static_cast<std::size_t>(modelCode)];
}

Layout ModelLayout(int modelCode) {
    // Any code other than the extended one, including codes outside 0..3, gives the compact
    // layout.
    return modelCode == protocol::kExtendedModelCode ? Layout::Extended : Layout::Compact;
}

std::string IdentityStatus(std::string_view modelName, const Identity& identity) {
    // The assertion ties the format's placeholders to the three values passed, so a changed
    // message fails to compile instead of dropping a value.
    static_assert(PlaceholderCount(msg::kStatusIdentityFormat) == 3);
    return FillMessageEach(msg::kStatusIdentityFormat,
                           {modelName, Hex(static_cast<unsigned>(identity.revision), 6),
                            std::to_string(identity.serial)});
}

std::string UnknownDeviceStatus(const Identity& identity) {
    static_assert(PlaceholderCount(msg::kStatusUnknownDeviceFormat) == 3);
    return FillMessageEach(
        msg::kStatusUnknownDeviceFormat,
        {Hex(static_cast<unsigned>(identity.modelCode), 1),
         Hex(static_cast<unsigned>(identity.revision), 6), std::to_string(identity.serial)});
}

}  // namespace tessera
