// upload --backup against tessera-sim: the backup is the unit's image as Save writes it, and a
// backup that fails leaves the unit untouched.

#include <gtest/gtest.h>

#include "image/Layout.h"
#include "image/SampleImage.h"
#include "tests/e2e/Programs.h"
#include "tests/e2e/Texts.h"

namespace tessera::e2e {
namespace {

template <typename Image>
Bytes AsBytes(const Image& image) {
    return Bytes(image.begin(), image.end());
}

TEST(UploadBackup, TheBackupIsTheUnitsImageAndTheUploadFollows) {
    TestHome home;
    const ExtendedImage unit = MakeSampleExtendedImage(11);
    WriteFile(home.File("held.cvx"), AsBytes(unit));
    WriteFile(home.File("sent.cvx"), AsBytes(MakeSampleCompactImage(12)));
    Simulator sim(home, {"--model", "3", "--image", home.File("held.cvx"), "--store-upload",
                         home.File("stored.bin")});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();

    const CliResult up = RunCli(home, {"upload", "--baud", "57600", "--backup",
                                       home.File("backup.cvx"), home.File("sent.cvx")});
    EXPECT_EQ(up.exitCode, 0) << up.err;
    // The backup is said as one, naming its file, never as a download; the status texts are the
    // two transactions' own.
    EXPECT_EQ(up.err, Shown(Then(Then(Then(ConnectedTexts("Damson"),
                                           {msg::kStatusDownloadStart, msg::kStatusDownloadDone,
                                            "The processor's configuration was saved to " +
                                                home.File("backup.cvx") + "."}),
                                      ConnectedTexts("Damson")),
                                 {msg::kStatusUploadStart, Format(msg::kUploadDoneFormat, "Damson"),
                                  msg::kStatusUploadDone})));
    EXPECT_EQ(sim.Stop(), 0) << sim.Errors();
    Bytes expected = AsBytes(unit);
    expected[0] |= kExtendedMarker;  // as Save writes a Damson's configuration
    EXPECT_EQ(ReadFile(home.File("backup.cvx")), expected);
    EXPECT_TRUE(FileExists(home.File("stored.bin")));
}

TEST(UploadBackup, AFailedBackupUploadsNothingAndExitsThree) {
    TestHome home;
    WriteFile(home.File("sent.cvx"), AsBytes(MakeSampleCompactImage(12)));
    Simulator sim(
        home, {"--model", "2", "--fault", "no-config", "--store-upload", home.File("stored.bin")});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();

    const CliResult up = RunCli(home, {"upload", "--baud", "57600", "--backup",
                                       home.File("backup.cvx"), home.File("sent.cvx")});
    EXPECT_EQ(up.exitCode, 3) << up.err;
    EXPECT_NE(up.err.find("so nothing was uploaded."), std::string::npos) << up.err;
    EXPECT_EQ(sim.Stop(), 0) << sim.Errors();
    EXPECT_FALSE(FileExists(home.File("backup.cvx")));
    EXPECT_FALSE(FileExists(home.File("stored.bin")));
}

}  // namespace
}  // namespace tessera::e2e
