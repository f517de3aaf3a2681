// tessera-cli diff as a script sees it: exit 0 for the same configuration, 1 for a difference,
// 2 when a file is refused, and the differing output's summary line from both files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/Checksum.h"
#include "image/Conversion.h"
#include "image/OutputRecord.h"
#include "image/SampleImage.h"
#include "tests/cli/CliRunner.h"

namespace tessera {
namespace {

using test::RunCli;
using test::ScratchFolder;
using test::WriteAll;
using Bytes = std::vector<std::uint8_t>;

// Copies any image container into a byte vector so it can be written to disk.
template <typename Image>
Bytes AsBytes(const Image& image) {
    return Bytes(image.begin(), image.end());
}

class DiffCliTest : public testing::Test {
  protected:
    // Each test starts from one sample configuration saved in both layouts: a.cvx compact and
    // a-extended.cvx extended.
    void SetUp() override {
        compact_ = MakeSampleCompactImage(4);
        CompactToExtended(compact_, extended_);
        WriteAll(dir_.File("a.cvx"), AsBytes(compact_));
        WriteAll(dir_.File("a-extended.cvx"), AsBytes(extended_));
    }

    ScratchFolder dir_;
    CompactImage compact_{};
    ExtendedImage extended_{};
};

TEST_F(DiffCliTest, SameConfigurationInEitherLayoutExitsZero) {
    // The two files differ in layout only; diff converts both to the extended layout and finds no
    // difference.
    const auto run = RunCli({"diff", dir_.File("a.cvx"), dir_.File("a-extended.cvx")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("compared in the extended layout"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("the configurations are the same"), std::string::npos) << run.out;
}

TEST_F(DiffCliTest, ChangedOutputShowsBothSummaryLinesAndExitsOne) {
    ExtendedImage changed = extended_;
    // The value goes in low byte first, so 0x00 then 0x05 makes 0x05 << 8 = 1280.
    changed[kExtended.outputB(2) + output_record::kActivePixels] = 0x00;  // 1280 pixels
    changed[kExtended.outputB(2) + output_record::kActivePixels + 1] = 0x05;
    // Also flips the low bit of the output-mode byte, which diff reports as byte 4.
    changed[kOutputModeOffset] ^= 1;
    // Recomputed so the changed file loads; even so, the diff output must not mention the
    // checksum.
    UpdateChecksum(changed, Layout::Extended);
    WriteAll(dir_.File("b.cvx"), AsBytes(changed));

    // Compares the compact a against the extended b.
    const auto run = RunCli({"diff", dir_.File("a.cvx"), dir_.File("b.cvx")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string a = dir_.File("a.cvx");
    const std::string b = dir_.File("b.cvx");
    // A differing output gets one line per file, in the order the files were given, followed by
    // the field that differs.
    EXPECT_NE(run.out.find("output 2:\n  " + a + ": 2 - "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  " + b + ": 2 - 1280 x "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  array B: active pixels\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("byte 4 (output mode): "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("checksum"), std::string::npos) << run.out;
}

TEST_F(DiffCliTest, RefusedOrMissingFileExitsTwo) {
    Bytes corrupt = AsBytes(compact_);
    // Breaks the checksum. A corrupt file and a missing file alike exit 2, name the file on stderr
    // and print nothing on stdout.
    corrupt[100] ^= 1;
    WriteAll(dir_.File("corrupt.cvx"), corrupt);
    for (const std::string& other : {dir_.File("corrupt.cvx"), dir_.File("missing.cvx")}) {
        const auto run = RunCli({"diff", dir_.File("a.cvx"), other});
        EXPECT_EQ(run.exitCode, 2) << other;
        EXPECT_NE(run.err.find(other), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
}  // namespace tessera
