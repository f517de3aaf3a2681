#pragma once
// A plausible configuration made from nothing: used by the simulator, the tests and the README's
// first run, so no real processor file is ever needed.

#include <cstdint>

#include "image/Layout.h"

namespace tessera {

// A compact image with varied opaque bytes, labelled entries, distinct output timings and a
// valid checksum. `seed` varies the opaque bytes; byte 0's high nibble is clear.
CompactImage MakeSampleCompactImage(std::uint32_t seed = 1);

// The extended image built from the sample compact image, with its marker cleared as a
// processor would hold it, and a valid checksum.
ExtendedImage MakeSampleExtendedImage(std::uint32_t seed = 1);

// The same extended image as the editor saves it after a download from a Damson: byte 0
// carries the layout marker, so the file loads, imports and saves back as extended.
ExtendedImage MakeSampleExtendedFile(std::uint32_t seed = 1);

}  // namespace tessera
