#pragma once
// What a compact image must look like before it goes to an Alder or a Birch.

#include "image/Layout.h"

namespace tessera {

// Alder and Birch: fixed kinds for entries 4..7. Alder only: output timings beyond its limits
// (over 800 active lines, or a pixel clock over 108 MHz) replaced or rescaled. Cedar: nothing.
// The checksum field is not touched.
void AdjustCompactForModel(CompactImage& image, int modelCode);

}  // namespace tessera
