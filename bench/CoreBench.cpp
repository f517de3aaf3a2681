// Checksum and conversions on sample images: the editor runs them on every load, download and
// import, so they must stay far below anything a user could notice.

#include <benchmark/benchmark.h>

#include "image/Checksum.h"
#include "image/Conversion.h"
#include "image/SampleImage.h"

namespace tessera {
namespace {

// Times ComputeChecksum on a compact sample image. The image is built once, outside the timed
// loop, so only the checksum is measured, and DoNotOptimize keeps the unused result from being
// dropped.
void BM_ComputeChecksumCompact(benchmark::State& state) {
    const CompactImage image = MakeSampleCompactImage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeChecksum(image, Layout::Compact));
    }
}
BENCHMARK(BM_ComputeChecksumCompact);

void BM_ComputeChecksumExtended(benchmark::State& state) {
    const ExtendedImage image = MakeSampleExtendedImage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeChecksum(image, Layout::Extended));
    }
}
BENCHMARK(BM_ComputeChecksumExtended);

void BM_CompactToExtended(benchmark::State& state) {
    const CompactImage source = MakeSampleCompactImage();
    // One destination is reused and overwritten on every iteration, so allocation stays out of the
    // timing. ClobberMemory makes the conversion's writes count as observed, so they cannot be
    // optimised away.
    ExtendedImage destination{};
    for (auto _ : state) {
        CompactToExtended(source, destination);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CompactToExtended);

void BM_ExtendedToCompact(benchmark::State& state) {
    const ExtendedImage source = MakeSampleExtendedImage();
    CompactImage destination{};
    for (auto _ : state) {
        ExtendedToCompact(source, destination);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExtendedToCompact);

// Uses the same sample source and setup as ExtendedToCompact, so the two conversions' times can be
// compared directly.
void BM_ExtendedToCompactForImport(benchmark::State& state) {
    const ExtendedImage source = MakeSampleExtendedImage();
    CompactImage destination{};
    for (auto _ : state) {
        ExtendedToCompactForImport(source, destination);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExtendedToCompactForImport);

}  // namespace
}  // namespace tessera
