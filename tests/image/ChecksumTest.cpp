#include <gtest/gtest.h>

#include "image/Checksum.h"

namespace tessera {
namespace {

TEST(Checksum, AllZeroImageSumsToZero) {
    CompactImage c{};
    ExtendedImage e{};
    EXPECT_EQ(ComputeChecksum(c, Layout::Compact), 0);
    EXPECT_EQ(ComputeChecksum(e, Layout::Extended), 0);
}

}  // namespace
}  // namespace tessera
