#pragma once
// The fixed maps between the two layouts. A conversion reads only its source and writes only its
// destination; the destination's two tail bytes keep what they held.

#include "image/Layout.h"

namespace tessera {

// Fills `extended` from `compact`, sets the marker in byte 0 and stores the extended checksum.
void CompactToExtended(const CompactImage& compact, ExtendedImage& extended);

// Fills `compact` from `extended` (byte 0 copied with its marker) and stores the compact checksum.
void ExtendedToCompact(const ExtendedImage& extended, CompactImage& compact);

// The reduced map used when importing outputs: header, groups, kinds, records and the output
// area; no entry-block copies, no label renumbering, no checksum. Bytes it does not write are
// left zero.
void ExtendedToCompactForImport(const ExtendedImage& extended, CompactImage& compact);

// The compact entries chosen for extended entries 6, 7, 8 by their kind bytes.
struct EntrySelection {
    std::size_t s1;
    std::size_t s2;
    std::size_t s3;
};
EntrySelection SelectCompactEntries(const CompactImage& compact);

}  // namespace tessera
