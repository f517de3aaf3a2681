// Any buffer summed by its own marker: never past its end, and the same as the layout's sum.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/FuzzCheck.h"
#include "image/Checksum.h"

using namespace tessera;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> buffer(data, size);
    const auto sum = ChecksumByMarker(buffer);
    if (size == 0) {
        FUZZ_CHECK(!sum.has_value());
        return 0;
    }
    const Layout layout = LayoutOf(buffer);
    const std::size_t needed = SummedLength(layout);
    FUZZ_CHECK(sum.has_value() == (size >= needed));
    if (!sum) {
        FUZZ_CHECK(!ChecksumByMarkerMatches(buffer, needed));
        return 0;
    }
    // Marked: byte 0 masked as always. Unmarked: its high nibble is summed as well.
    const unsigned extra = layout == Layout::Extended ? 0u : (data[0] & 0xF0u);
    FUZZ_CHECK(*sum == static_cast<std::uint16_t>(ComputeChecksum(buffer, layout) + extra));
    return 0;
}
