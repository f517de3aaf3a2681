// Backup before upload in virtual time: the two transactions back to back on one line, and no
// upload at all when the backup did not arrive or could not be saved.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "device/Protocol.h"
#include "image/Layout.h"
#include "tests/transfer/TransferRig.h"
#include "transfer/UploadWithBackup.h"

namespace tessera::testing {
namespace {

struct BackupCase {
    const char* name;
    int modelCode;
    sim::Faults faults;
    bool saveWorks;
    BackupUploadResult result;
    bool backupSaved;
    bool uploaded;
};

void PrintTo(const BackupCase& c, std::ostream* os) {
    *os << c.name;
}

class UploadWithBackupTest : public ::testing::TestWithParam<BackupCase> {};

TEST_P(UploadWithBackupTest, UploadsOnlyAfterTheBackupWasSaved) {
    const BackupCase& c = GetParam();
    Rig rig(Holding(c.modelCode, c.faults));
    const std::vector<std::uint8_t> held = rig.processor.Image();
    std::optional<Bytes> saved;
    const SaveBackup save = [&](std::span<const std::uint8_t> image) {
        saved = Bytes(image.begin(), image.end());
        return c.saveWorks;
    };

    const BackupUploadResult result = UploadWithBackup(
        {rig.line, rig.clock, rig.host, rig.compact, rig.extended, rig.stop}, "COM1", 57600, save);

    EXPECT_EQ(result, c.result);
    if (c.backupSaved) {
        ASSERT_TRUE(saved.has_value());
        Bytes expected = held;
        if (c.modelCode == protocol::kExtendedModelCode) {
            expected[0] |= kExtendedMarker;  // saved as Save writes a Damson's configuration
        }
        EXPECT_EQ(*saved, expected);
    } else if (c.result == BackupUploadResult::BackupFailed) {
        EXPECT_FALSE(saved.has_value());
    }
    EXPECT_EQ(rig.processor.LastUpload().has_value(), c.uploaded);
    // One connection for the backup, a second only for an upload that was allowed to start.
    const bool secondLink =
        c.result == BackupUploadResult::Uploaded || c.result == BackupUploadResult::UploadFailed;
    std::vector<int> bauds = {protocol::kConnectBaud, 57600};
    if (secondLink) {
        bauds.insert(bauds.end(), {protocol::kConnectBaud, 57600});
    }
    EXPECT_EQ(rig.OpenBauds(), bauds);
}

sim::Faults NoSavedConfig() {
    sim::Faults faults;
    faults.noSavedConfig = true;
    return faults;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UploadWithBackupTest,
    ::testing::Values(BackupCase{"DamsonBackupThenUpload",
                                 protocol::kExtendedModelCode,
                                 {},
                                 true,
                                 BackupUploadResult::Uploaded,
                                 true,
                                 true},
                      BackupCase{"CedarBackupThenUpload",
                                 protocol::kModelCedar,
                                 {},
                                 true,
                                 BackupUploadResult::Uploaded,
                                 true,
                                 true},
                      BackupCase{"NothingToBackUpStopsTheUpload", protocol::kModelCedar,
                                 NoSavedConfig(), true, BackupUploadResult::BackupFailed, false,
                                 false},
                      BackupCase{"UnsavedBackupStopsTheUpload",
                                 protocol::kExtendedModelCode,
                                 {},
                                 false,
                                 BackupUploadResult::BackupNotSaved,
                                 true,
                                 false}),
    [](const ::testing::TestParamInfo<BackupCase>& param) { return param.param.name; });

TEST(UploadWithBackup, AStopDuringTheBackupEndsBeforeAnythingIsUploaded) {
    Rig rig(Holding(protocol::kModelCedar));
    rig.line.beforeWrite = [&rig](std::span<const std::uint8_t> bytes) {
        if (bytes.size() == 1 && bytes[0] == protocol::kDownloadNext) {
            rig.stop.Request();  // the user's Cancel while the first block is asked for
        }
    };
    bool saveCalled = false;
    const BackupUploadResult result = UploadWithBackup(
        {rig.line, rig.clock, rig.host, rig.compact, rig.extended, rig.stop}, "COM1", 57600,
        [&saveCalled](std::span<const std::uint8_t>) { return saveCalled = true; });
    EXPECT_EQ(result, BackupUploadResult::Stopped);
    EXPECT_FALSE(saveCalled);
    EXPECT_FALSE(rig.processor.LastUpload().has_value());
    EXPECT_EQ(rig.OpenBauds(), (std::vector<int>{protocol::kConnectBaud, 57600}));
}

}  // namespace
}  // namespace tessera::testing
