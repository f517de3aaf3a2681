// Backup before upload in virtual time: the two transactions back to back on one line, and no
// upload at all when the backup did not arrive or could not be saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "common/Messages.h"
#include "device/Protocol.h"
#include "image/Layout.h"
#include "tests/transfer/TransferRig.h"
#include "transfer/UploadWithBackup.h"

namespace tessera::testing {
namespace {

const std::string kBackupName = "/backups/before upload.cvx";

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

    const BackupUploadResult result =
        UploadWithBackup({rig.line, rig.clock, rig.host, rig.compact, rig.extended, rig.stop},
                         "COM1", 57600, kBackupName, save);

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
        kBackupName, [&saveCalled](std::span<const std::uint8_t>) { return saveCalled = true; });
    EXPECT_EQ(result, BackupUploadResult::Stopped);
    EXPECT_FALSE(saveCalled);
    EXPECT_FALSE(rig.processor.LastUpload().has_value());
    EXPECT_EQ(rig.OpenBauds(), (std::vector<int>{protocol::kConnectBaud, 57600}));
}

// The backup is its own phase with its own steps, all of them done before it is announced as a
// backup naming its file, never as a download; the upload then runs as a phase of its own. The
// status line gets the transactions' texts as a download and an upload write them.
TEST(UploadWithBackup, TheBackupIsItsOwnPhaseAndIsAnnouncedAsABackup) {
    Rig rig(Holding(protocol::kExtendedModelCode));
    const BackupUploadResult result = UploadWithBackup(
        {rig.line, rig.clock, rig.host, rig.compact, rig.extended, rig.stop}, "COM1", 57600,
        kBackupName, [](std::span<const std::uint8_t>) { return true; });
    ASSERT_EQ(result, BackupUploadResult::Uploaded);
    const std::string identity = "status: Status: Damson SW Rev:122204 Serial:16\n";
    const auto steps = [&](const char* start) {
        return std::vector<std::string>{"step 0",
                                        std::string("status: ") + msg::kStatusConnecting,
                                        "step 1",
                                        std::string("status: ") + msg::kStatusSettingSpeed,
                                        "step 2",
                                        std::string("status: ") + msg::kStatusCheckingFirmware,
                                        identity,
                                        "step 3",
                                        std::string("status: ") + start,
                                        "step 4"};
    };
    std::vector<std::string> expected = {"phase backup"};
    for (const auto& line : steps(msg::kStatusDownloadStart)) {
        expected.push_back(line);
    }
    expected.push_back(std::string("status: ") + msg::kStatusDownloadDone);
    expected.push_back("box: The processor's configuration was saved to " + kBackupName + ".");
    expected.push_back("phase upload");
    for (const auto& line : steps(msg::kStatusUploadStart)) {
        expected.push_back(line);
    }
    expected.push_back(std::string("outcome: ") + msg::kStatusUploadDone);
    expected.push_back("box: Uploading configuration to Damson is complete.\nUnit being shutdown");
    expected.push_back(std::string("status: ") + msg::kStatusUploadDone);
    EXPECT_EQ(rig.host.shown, expected);
}

// A backup that did not arrive is said as the download's failure, with its cause; nothing is
// announced as saved and the upload phase never starts.
TEST(UploadWithBackup, ABackupCutShortIsADownloadFailureWithItsCause) {
    sim::Faults faults;
    faults.hangUpAfterBlocks = 3;
    Rig rig(Holding(protocol::kModelBirch, faults));
    bool saveCalled = false;
    const BackupUploadResult result = UploadWithBackup(
        {rig.line, rig.clock, rig.host, rig.compact, rig.extended, rig.stop}, "COM1", 57600,
        kBackupName, [&saveCalled](std::span<const std::uint8_t>) { return saveCalled = true; });
    EXPECT_EQ(result, BackupUploadResult::BackupFailed);
    EXPECT_FALSE(saveCalled);
    EXPECT_EQ(rig.host.Messages(),
              (std::vector<std::pair<std::string, MessageIcon>>{
                  {"Failed to download configuration from Birch. There may not be a saved "
                   "configuration on Birch.\nCause: the serial device is gone (unplugged, or its "
                   "other end closed).",
                   MessageIcon::None}}));
    EXPECT_EQ(std::count(rig.host.shown.begin(), rig.host.shown.end(), "phase upload"), 0);
}

}  // namespace
}  // namespace tessera::testing
