// Whole downloads and uploads: tessera-cli over the termios line to tessera-sim on a pty, at
// 57600 baud. Each transfer takes 9-19 s of real time, so there are few of them.

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "common/Bytes.h"
#include "image/Checksum.h"
#include "image/Layout.h"
#include "image/OutputRecord.h"
#include "image/SampleImage.h"
#include "tests/e2e/Programs.h"
#include "tests/e2e/Texts.h"

namespace tessera::e2e {
namespace {

namespace rec = output_record;

constexpr const char* kBaud = "57600";

template <typename Image>
Bytes AsBytes(const Image& image) {
    return Bytes(image.begin(), image.end());
}

class EndToEndTransfer : public ::testing::Test {
  protected:
    CliResult Download() {
        return RunCli(home, {"download", "--port", "COM1", "--baud", kBaud, out});
    }
    CliResult Upload() { return RunCli(home, {"upload", "--port", "COM1", "--baud", kBaud, sent}); }

    TestHome home;
    const std::string held = home.File("held.cvx");      // what the unit holds
    const std::string sent = home.File("sent.cvx");      // what the user uploads
    const std::string stored = home.File("stored.bin");  // what the unit received
    const std::string out = home.File("downloaded.cvx");
};

TEST_F(EndToEndTransfer, CedarDownloadIsTheUnitsImageByteForByteAndItsUploadArrivesAsSent) {
    const CompactImage unit = MakeSampleCompactImage(7);
    const CompactImage user = MakeSampleCompactImage(8);
    WriteFile(held, AsBytes(unit));
    WriteFile(sent, AsBytes(user));
    Simulator sim(home, {"--model", "2", "--image", held, "--store-upload", stored});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();

    const CliResult down = Download();
    EXPECT_EQ(down.exitCode, 0);
    EXPECT_EQ(down.err, DownloadDone("Cedar"));
    EXPECT_EQ(ReadFile(out), AsBytes(unit));

    const CliResult up = Upload();
    EXPECT_EQ(up.exitCode, 0);
    EXPECT_EQ(up.err, UploadDone("Cedar"));
    EXPECT_EQ(sim.Stop(), 0) << sim.Errors();
    EXPECT_EQ(ReadFile(stored), AsBytes(user));
}

TEST_F(EndToEndTransfer, DamsonDownloadIsSavedWithTheMarkerAndItsUploadGoesOutWithoutIt) {
    const ExtendedImage unit = MakeSampleExtendedImage(7);
    ExtendedImage user = MakeSampleExtendedImage(8);
    user[0] |= kExtendedMarker;  // as the editor saves an extended configuration
    WriteFile(held, AsBytes(unit));
    WriteFile(sent, AsBytes(user));
    Simulator sim(home, {"--model", "3", "--image", held, "--store-upload", stored});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();

    const CliResult down = Download();
    EXPECT_EQ(down.exitCode, 0);
    EXPECT_EQ(down.err, DownloadDone("Damson"));
    Bytes saved = AsBytes(unit);
    saved[0] |= kExtendedMarker;
    EXPECT_EQ(ReadFile(out), saved);

    const CliResult up = Upload();
    EXPECT_EQ(up.exitCode, 0);
    EXPECT_EQ(up.err, UploadDone("Damson"));
    EXPECT_EQ(sim.Stop(), 0) << sim.Errors();
    Bytes onTheLine = AsBytes(user);
    onTheLine[0] &= kLowNibbleMask;
    EXPECT_EQ(ReadFile(stored), onTheLine);
}

// Output timings an Alder can show as they are: 720 x 480 at 27 MHz.
void WriteModestTiming(CompactImage& image, std::size_t record) {
    writeU16le(image, record + rec::kActiveLines, 480);
    writeU16le(image, record + rec::kActivePixels, 720);
    writeU16le(image, record + rec::kTotalPixels, 858);
    writeU32le(image, record + rec::kPixelClock, 27000000);
}

TEST_F(EndToEndTransfer, AlderUploadCarriesTheImagePreparedForThatModel) {
    CompactImage user = MakeSampleCompactImage(9);
    for (std::size_t k = 0; k < kOutputsPerArray; ++k) {
        WriteModestTiming(user, kCompact.outputA(k));
        WriteModestTiming(user, kCompact.outputB(k));
    }
    for (std::size_t entry = 4; entry < 8; ++entry) {
        user[kCompact.kind(entry)] = 1;
    }
    // Output A0 at twice the Alder's fastest pixel clock, with lines it can show.
    const std::size_t a0 = kCompact.outputA(0);
    writeU32le(user, a0 + rec::kPixelClock, 216000000);
    writeU16le(user, a0 + rec::kTotalPixels, 4000);
    writeU16le(user, a0 + rec::kActivePixels, 3840);
    writeU16le(user, a0 + rec::kTiming8, 200);
    writeU16le(user, a0 + rec::kTiming24, 100);
    writeI16le(user, a0 + rec::kTiming2, -50);
    UpdateChecksum(user, Layout::Compact);
    WriteFile(sent, AsBytes(user));

    // Entries 4..7 get the kinds an Alder expects; A0 keeps its line times at 108 MHz.
    CompactImage prepared = user;
    const std::uint8_t kinds[] = {0, 0, 2, 2};
    for (std::size_t i = 0; i < 4; ++i) {
        prepared[kCompact.kind(4 + i)] = kinds[i];
    }
    writeU32le(prepared, a0 + rec::kPixelClock, 108000000);
    writeU16le(prepared, a0 + rec::kTotalPixels, 2000);
    writeU16le(prepared, a0 + rec::kActivePixels, 1920);
    writeU16le(prepared, a0 + rec::kTiming8, 100);
    writeU16le(prepared, a0 + rec::kTiming24, 50);
    writeI16le(prepared, a0 + rec::kTiming2, -25);
    UpdateChecksum(prepared, Layout::Compact);

    Simulator sim(home, {"--model", "0", "--store-upload", stored});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const CliResult up = Upload();
    EXPECT_EQ(up.exitCode, 0);
    EXPECT_EQ(up.err, UploadDone("Alder"));
    EXPECT_EQ(sim.Stop(), 0) << sim.Errors();
    EXPECT_EQ(ReadFile(stored), AsBytes(prepared));
    EXPECT_EQ(ReadFile(sent), AsBytes(user));  // the user's file is only read
}

// Ctrl-C halfway through a download: the CLI ends the link with X (so the unit leaves
// configuration mode at once), writes nothing, says so and exits 130; the next download works.
TEST_F(EndToEndTransfer, CtrlCEndsTheLinkCleanlyAndTheNextTransferSucceeds) {
    const CompactImage unit = MakeSampleCompactImage(3);
    WriteFile(held, AsBytes(unit));
    const std::string trace = home.File("line.txt");
    Simulator sim(home, {"--model", "1", "--image", held, "--trace", trace});
    ASSERT_TRUE(sim.Ready()) << sim.Errors();

    RunningCli interrupted(home, {"download", "--port", "COM1", "--baud", kBaud, out});
    ASSERT_TRUE(interrupted.SaidWithin(msg::kStatusDownloadStart, std::chrono::seconds{30}));
    std::this_thread::sleep_for(std::chrono::milliseconds{1500});  // some blocks in
    interrupted.Signal(SIGINT);
    const CliResult stopped = interrupted.Finish();
    EXPECT_EQ(stopped.exitCode, 130);
    EXPECT_EQ(stopped.err, Shown(Then(ConnectedTexts("Birch"),
                                      {msg::kStatusDownloadStart, msg::kStatusTransferStopped,
                                       msg::kTransferInterrupted})));
    EXPECT_FALSE(FileExists(out));

    const CliResult again = Download();
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.err, DownloadDone("Birch"));
    EXPECT_EQ(ReadFile(out), AsBytes(unit));
    EXPECT_EQ(sim.Stop(), 0) << sim.Errors();
    const Bytes traced = ReadFile(trace);
    const std::string text(traced.begin(), traced.end());
    const auto linkEnded = text.find("X: link ended");
    EXPECT_NE(linkEnded, std::string::npos) << text;
    EXPECT_LT(linkEnded, text.rfind("access code accepted")) << "the first link ended first";
}

}  // namespace
}  // namespace tessera::e2e
