// Download and Upload through the window's logic, over a simulated processor in virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BorrowedLine.h"
#include "FakeEditorView.h"
#include "TestFiles.h"
#include "app/logic/EditorWindow.h"
#include "app/logic/TransferCommands.h"
#include "common/Messages.h"
#include "image/Checksum.h"
#include "image/ConfigFile.h"
#include "image/SampleImage.h"
#include "sim/Faults.h"
#include "tests/sim/LineFixture.h"
#include "transfer/UploadPreparation.h"

namespace tessera::test {
namespace {

using tessera::testing::Line;

// The window title prefix. The tests expect " - " and a model or file name after it, and " *"
// after a file with unsaved changes.
const std::string kCaption = "Corvane Configuration Editor V1.1";

// The progress display's step list once a transaction has gone through.
const std::string kAllStepsDone =
    "\u2713 Connect to the processor\n\u2713 Set the line speed\n\u2713 Identify the processor\n"
    "\u2713 Move the configuration block by block";

// Builds a simulated processor of the given model code. ApplyFault must accept each fault name by
// returning an empty string, or the test fails and names the fault.
sim::ProcessorConfig Processor(int modelCode, const std::vector<const char*>& faults = {}) {
    sim::ProcessorConfig config;
    config.modelCode = modelCode;
    for (const char* fault : faults) {
        EXPECT_EQ(sim::ApplyFault(fault, config.faults), "") << fault;
    }
    return config;
}

// The window with a processor on `portName`, its buttons wired to the transfer commands.
struct Bench {
    // The window's line factory counts each call in linesMade and returns a BorrowedLine over this
    // bench's one Line. Every command therefore talks to the same simulated processor, and a test
    // can tell whether a port was ever made.
    explicit Bench(sim::ProcessorConfig config = Processor(3), std::string portName = "COM1")
        : line(std::move(config), std::move(portName)),
          window(
              view,
              [this] {
                  ++linesMade;
                  return std::make_unique<BorrowedLine>(line);
              },
              &view) {
        // Every bench starts from an initialised window with no configuration loaded.
        window.OnInitDialog();
    }

    // A configuration loaded from a file, then an import that enabled its controls.
    void LoadAndImport(Layout layout = Layout::Compact) {
        // Both images come from seed 5. For the extended case, bit 0x40 of byte 0 is set in each
        // image before ImageToSave picks the bytes the file holds.
        CompactImage compact = MakeSampleCompactImage(5);
        ExtendedImage extended = MakeSampleExtendedImage(5);
        if (layout == Layout::Extended) {
            compact[0] = static_cast<std::uint8_t>(compact[0] | 0x40);
            extended[0] = static_cast<std::uint8_t>(extended[0] | 0x40);
        }
        const auto bytes = ImageToSave(compact, extended);
        // The file is loaded by the same path that opening a file uses; a failed ASSERT returns
        // only from this helper.
        ASSERT_TRUE(window.LoadConfigurationFrom(
            files.Write("local.cvx", std::vector<std::uint8_t>(bytes.begin(), bytes.end()))));
        // Sets by hand the state an import leaves: both summaries, Import Execute, copy box 2
        // checked and destination field 2 holding 6. Later tests expect all of these to survive.
        view.SetItemText(ctl::kLocalSummary, "Local Output Info:\nfrom the file");
        view.SetItemText(ctl::kImportedSummary, "Imported Output Info:\nfrom an import");
        view.EnableControl(ctl::kImportExecute, true);
        view.EnableControl(ctl::kCopyCheckBox[2], true);
        view.SetCheck(ctl::kCopyCheckBox[2], true);
        view.EnableControl(ctl::kDestinationField[2], true);
        view.SetItemText(ctl::kDestinationField[2], "6");
    }

    struct Snapshot {
        std::map<int, ControlState> controls;
        CompactImage compact;
        ExtendedImage extended;
        CompactImage import;
        // Holds the window's destination outputs, sized by ctl::kImportOutputs, and is compared
        // with the rest by the defaulted ==.
        std::array<std::uint32_t, ctl::kImportOutputs> destinations;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const {
        return {view.controls, window.CompactData(), window.ExtendedData(), window.ImportData(),
                window.DestinationOutputs()};
    }

    // Members are built in declaration order, so files, view and line exist before window. The
    // window's factory reaches line and linesMade through this.
    TempDir files;
    FakeEditorView view;
    Line line;
    int linesMade = 0;
    EditorWindow window;
};

// The controls a failed download switches off: Import, Save, Upload and Import Execute, then every
// copy box and every destination field.
std::vector<int> TwentyControls() {
    std::vector<int> ids = {ctl::kImport, ctl::kSave, ctl::kUpload, ctl::kImportExecute};
    ids.insert(ids.end(), ctl::kCopyCheckBox.begin(), ctl::kCopyCheckBox.end());
    ids.insert(ids.end(), ctl::kDestinationField.begin(), ctl::kDestinationField.end());
    return ids;
}

// Every control as before except the status line, whose text is `status`.
void ExpectOnlyStatusChanged(const Bench::Snapshot& before, const Bench& bench,
                             const std::string& status) {
    // Starts from the whole before-snapshot, images included, so any change other than the status
    // text fails.
    auto expected = before;
    expected.controls[ctl::kStatusLine].text = status;
    EXPECT_EQ(bench.Take(), expected);
}

// Collects the baud rate of each Open event in order. A download opens the line at 9600 first and
// then again at the chosen speed, as the port-name test expects.
std::vector<int> OpenedBauds(const sim::SimBackend& backend) {
    std::vector<int> bauds;
    for (const sim::LineEvent& event : backend.Events()) {
        if (event.kind == sim::LineEvent::Kind::Open) {
            bauds.push_back(event.baud);
        }
    }
    return bauds;
}

// No connect answer is queued, so both dialogs are cancelled: the factory is never called and the
// simulated line sees no event.
TEST(TransferCommands, CancelInTheConnectDialogDoesNothingAndOpensNoPort) {
    Bench bench;
    bench.LoadAndImport();
    const auto before = bench.Take();
    bench.window.OnCommand(ctl::kDownload);
    bench.window.OnCommand(ctl::kUpload);
    EXPECT_EQ(bench.view.connectOpenings.size(), 2u);
    EXPECT_EQ(bench.Take(), before);
    EXPECT_TRUE(bench.view.messages.empty());
    EXPECT_EQ(bench.linesMade, 0);
    EXPECT_TRUE(bench.line.backend.Events().empty());
    EXPECT_TRUE(bench.view.transactions.empty());
    EXPECT_EQ(bench.view.waitCursorsShown, 0);
}

TEST(TransferCommands, ALineThatCannotBeMadeIsAnInternalErrorAndAFailedDownload) {
    FakeEditorView view;
    // The factory returns an empty pointer, standing for a line that cannot be made.
    EditorWindow window(view, [] { return std::unique_ptr<TransferLine>(); });
    window.OnInitDialog();
    // The window starts in the loaded state, so a failed download has a loaded state to clear,
    // which the disabled Save button then shows.
    window.SetLoadedState();
    for (const int button : {ctl::kUpload, ctl::kDownload}) {
        // Each button is answered with the dialog's opening choice, accepted as shown.
        view.connectAnswers.push_back(kConnectDialogOpening);
        window.OnCommand(button);
    }
    EXPECT_EQ(view.messages, (std::vector<Message>{{msg::kInternalError, MessageIcon::Stop},
                                                   {msg::kInternalError, MessageIcon::Stop}}));
    EXPECT_TRUE(view.transactions.empty());
    EXPECT_FALSE(view[ctl::kSave].enabled) << "the download failed";
}

TEST(TransferCommands, TheChosenEntryAndButtonGiveThePortNameAndSpeed) {
    struct Case {
        ConnectChoice choice;
        std::string portName;
        int baud;
        std::string speedCommand;
    };
    // A choice is {entry, button}. Entry n opens COM n+1, and the button sets the speed: 0 is
    // 57600, 1 is 28800, 2 is 14400 and 3 is 9600. The speed command pads to six digits, so 9600
    // is sent as B009600.
    const Case cases[] = {
        {{3, 3}, "COM4", 9600, "B009600"},
        {{15, 0}, "COM16", 57600, "B057600"},
        {{11, 2}, "COM12", 14400, "B014400"},
        {{0, 1}, "COM1", 28800, "B028800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portName);
        // The processor answers only on the port the name must reach.
        Bench bench(Processor(1), c.portName);
        bench.view.connectAnswers.push_back(c.choice);
        bench.window.OnCommand(ctl::kDownload);
        EXPECT_EQ(bench.view[ctl::kStatusLine].text, msg::kStatusLoaded);
        // The line opens at 9600 first and then reopens at the chosen speed.
        EXPECT_EQ(OpenedBauds(bench.line.backend), (std::vector<int>{9600, c.baud}));
        EXPECT_NE(bench.line.backend.WrittenText().find(c.speedCommand), std::string::npos);
        ASSERT_EQ(bench.view.transactions.size(), 1u);
        EXPECT_EQ(bench.view.transactions[0].title, msg::kDownloadLabel);
        EXPECT_EQ(bench.view.transactions[0].waitDepth, 1) << "wait cursor during the transaction";
        EXPECT_EQ(bench.view.waitDepth, 0) << "and only then";

        // Whatever was chosen before, the next dialog opens at COM 1 and 28800 again.
        bench.window.OnCommand(ctl::kUpload);
        EXPECT_EQ(bench.view.connectOpenings,
                  (std::vector<ConnectChoice>{kConnectDialogOpening, kConnectDialogOpening}));
        // No answer was queued for the upload's dialog, so it was cancelled, and the download's
        // line stays the only one made.
        EXPECT_EQ(bench.linesMade, 1);
    }
}

TEST(TransferCommands, ADownloadReplacesBothImagesAndSetsTheLoadedStateButNotTheSummaries) {
    struct Case {
        int model;
        std::string name;
        Layout layout;
    };
    // Each model's download starts from a file of the other layout, so a result that matches the
    // processor shows that both images were replaced. Birch (model 1) is compact and Damson (model
    // 3) is extended.
    for (const Case& c : {Case{1, "Birch", Layout::Compact}, Case{3, "Damson", Layout::Extended}}) {
        SCOPED_TRACE(c.name);
        Bench bench(Processor(c.model));
        bench.LoadAndImport(c.layout == Layout::Compact ? Layout::Extended : Layout::Compact);
        const auto before = bench.Take();
        bench.view.connectAnswers.push_back(ConnectChoice{0, 0});
        bench.window.OnCommand(ctl::kDownload);

        EXPECT_EQ(
            bench.view.messages,
            (std::vector<Message>{{"Downloading configuration from " + c.name + " is complete.",
                                   MessageIcon::None}}));
        // What Save would write is the processor's image, the marker set for the extended one.
        std::vector<std::uint8_t> expected = bench.line.processor.Image();
        if (c.layout == Layout::Extended) {
            expected[0] = static_cast<std::uint8_t>(expected[0] | 0x40);
        }
        // ImageToSave picks the image by byte 0's marker, the same choice that Save makes.
        const auto saved = ImageToSave(bench.window.CompactData(), bench.window.ExtendedData());
        EXPECT_TRUE(std::equal(saved.begin(), saved.end(), expected.begin(), expected.end()));
        EXPECT_TRUE(ChecksumMatches(bench.window.CompactData(), Layout::Compact));
        EXPECT_TRUE(ChecksumMatches(bench.window.ExtendedData(), Layout::Extended));

        // SetLoadedState and nothing else: summaries, import controls and import image stay.
        auto shown = before;
        // Only the status and the two images may differ from before; the summaries, the import
        // state and the destinations are kept.
        shown.controls[ctl::kStatusLine].text = msg::kStatusLoaded;
        shown.compact = bench.window.CompactData();
        shown.extended = bench.window.ExtendedData();
        EXPECT_EQ(bench.Take(), shown);
        EXPECT_EQ(bench.view.windowTitle, kCaption + " - " + c.name);

        // The progress display went through every step, each ticked before the message came
        // with the status that follows it, and counted blocks before the first.
        ASSERT_EQ(bench.view.displayAtMessage.size(), 1u);
        const auto& beneath = bench.view.displayAtMessage[0];
        EXPECT_TRUE(beneath.open);
        EXPECT_EQ(beneath.steps, kAllStepsDone);
        EXPECT_EQ(beneath.status, msg::kStatusDownloadDone);
        // The progress counts blocks: it starts at zero of the total and ends with every block
        // done.
        const int blocks = c.layout == Layout::Extended ? 46 : 41;
        ASSERT_FALSE(bench.view.progress.empty());
        EXPECT_EQ(bench.view.progress.front(), std::make_pair(0, blocks));
        EXPECT_EQ(bench.view.progress.back(), std::make_pair(blocks, blocks));
    }
}

TEST(TransferCommands, ADownloadAfterUnsavedChangesAsksFirstAndThenNamesTheModel) {
    for (const SaveChangesAnswer answer : {SaveChangesAnswer::Cancel, SaveChangesAnswer::Discard}) {
        const bool discard = answer == SaveChangesAnswer::Discard;
        SCOPED_TRACE(discard ? "Discard" : "Cancel");
        Bench bench(Processor(2));
        bench.LoadAndImport();
        // Marks the configuration as changed, so Download first asks whether to save.
        bench.window.ConfigurationChanged();
        bench.view.saveChangesAnswers.push_back(answer);
        bench.view.connectAnswers.push_back(ConnectChoice{0, 0});
        bench.window.OnCommand(ctl::kDownload);

        EXPECT_EQ(bench.view.saveChangesQuestions.size(), 1u);
        // Cancel stops before the connect dialog and keeps the file's unsaved mark. Discard goes
        // on to download from Cedar (model 2), and that name replaces the file's name in the
        // title.
        EXPECT_EQ(bench.view.connectOpenings.size(), discard ? 1u : 0u);
        EXPECT_EQ(bench.window.HasUnsavedChanges(), !discard);
        EXPECT_EQ(bench.view.windowTitle, kCaption + (discard ? " - Cedar" : " - local.cvx *"));
    }
}

TEST(TransferCommands, AFailedDownloadClearsTheLoadedStateAndKeepsTheImages) {
    struct Case {
        const char* what;
        sim::ProcessorConfig processor;
        ConnectChoice choice;
        std::string status;
        Message message;
    };
    // The message for a download that reached the processor but got no usable image.
    const std::string failed =
        "Failed to download configuration from Damson. There may not be a saved configuration "
        "on Damson.";
    // The first two faults fail during the transfer. Old-firmware fails after identification and
    // leaves the identification line as the status. COM2 has no processor because the bench's line
    // serves COM1, so the status stays at connecting.
    const Case cases[] = {
        {"no saved configuration",
         Processor(3, {"no-config"}),
         {0, 0},
         msg::kStatusDownloadFailed,
         {failed, MessageIcon::None}},
        {"damaged image",
         Processor(3, {"corrupt"}),
         {0, 0},
         msg::kStatusDownloadFailed,
         {failed, MessageIcon::None}},
        {"old firmware",
         Processor(3, {"old-firmware"}),
         {0, 1},
         "Status: Damson SW Rev:122104 Serial:16\n",
         {msg::kFirmwareTooOld, MessageIcon::Stop}},
        {"nothing on COM2",
         Processor(3),
         {1, 1},
         msg::kStatusConnecting,
         {std::string(msg::kConnectFailed) +
              "\nCause: COM2 could not be opened: No such file or directory.",
          MessageIcon::Stop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench(c.processor);
        bench.LoadAndImport();
        const auto before = bench.Take();
        bench.view.connectAnswers.push_back(c.choice);
        bench.window.OnCommand(ctl::kDownload);

        EXPECT_EQ(bench.view.messages, std::vector<Message>{c.message});
        EXPECT_EQ(bench.view[ctl::kStatusLine].text, c.status);
        // Every failure disables the same controls, whatever stage it stopped at.
        for (const int id : TwentyControls()) {
            EXPECT_FALSE(bench.view[id].enabled) << id;
        }
        auto expected = before;
        // The controls are taken as found and checked one by one below; the images, the import
        // image and the destinations must equal the snapshot.
        expected.controls = bench.view.controls;
        EXPECT_EQ(bench.Take(), expected) << "images, import image and destinations kept";
        EXPECT_EQ(bench.view[ctl::kLocalSummary], before.controls.at(ctl::kLocalSummary));
        EXPECT_EQ(bench.view[ctl::kCopyCheckBox[2]].checked, true);
        EXPECT_EQ(bench.view[ctl::kDestinationField[2]].text, "6");
        // Nothing left that can be saved, so nothing named.
        EXPECT_EQ(bench.view.windowTitle, kCaption);
    }
}

TEST(TransferCommands, ADownloadThatFailsTheSecondCheckStopsAndClearsTheLoadedState) {
    // Byte 0 arrives with bits 4-7 set and a sum over the whole byte: the transfer's own check
    // passes, the check of the image in memory (byte 0 as its low nibble) does not.
    Bench bench(Processor(0, {"byte0-high"}));
    bench.LoadAndImport();
    bench.view.connectAnswers.push_back(ConnectChoice{0, 0});
    bench.window.OnCommand(ctl::kDownload);

    EXPECT_EQ(bench.view.messages,
              (std::vector<Message>{
                  {"Downloading configuration from Alder is complete.", MessageIcon::None},
                  {msg::kChecksumIncorrect, MessageIcon::Stop}}));
    // The status is still the completed download's. The second check comes after the completion
    // box, adds a Stop box and disables the controls.
    EXPECT_EQ(bench.view[ctl::kStatusLine].text, msg::kStatusDownloadDone);
    for (const int id : TwentyControls()) {
        EXPECT_FALSE(bench.view[id].enabled) << id;
    }
    EXPECT_EQ(bench.window.CompactData()[0], bench.line.processor.Image()[0] | 0x10);
    // The local summary stays the one from the file.
    EXPECT_EQ(bench.view[ctl::kLocalSummary].text, "Local Output Info:\nfrom the file");
    EXPECT_EQ(bench.view.windowTitle, kCaption);
}

TEST(TransferCommands, AnUploadLeavesTheWindowAsItWas) {
    struct Case {
        const char* what;
        sim::ProcessorConfig processor;
        Layout loaded;
        std::string status;
        bool stored;
    };
    // A compact file uploaded to Alder, an extended file uploaded to Alder and to Damson, and a
    // Birch unplugged partway, which stores nothing.
    const Case cases[] = {
        {"Alder", Processor(0), Layout::Compact, msg::kStatusUploadDone, true},
        {"Alder, file from a Damson", Processor(0), Layout::Extended, msg::kStatusUploadDone, true},
        {"Damson", Processor(3), Layout::Extended, msg::kStatusUploadDone, true},
        {"Birch unplugged", Processor(1, {"unplug=3"}), Layout::Compact, msg::kStatusUploadFailed,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench(c.processor);
        bench.LoadAndImport(c.loaded);
        const auto before = bench.Take();
        bench.view.connectAnswers.push_back(ConnectChoice{0, 0});
        bench.window.OnCommand(ctl::kUpload);

        ExpectOnlyStatusChanged(before, bench, c.status);
        // The file's name stays in the title without the unsaved mark, whether the upload
        // succeeded or failed.
        EXPECT_EQ(bench.view.windowTitle, kCaption + " - local.cvx");
        ASSERT_EQ(bench.view.transactions.size(), 1u);
        EXPECT_EQ(bench.view.transactions[0].title, msg::kUploadLabel);
        EXPECT_EQ(bench.line.processor.LastUpload().has_value(), c.stored);
        if (!c.stored) {
            continue;
        }
        // The processor gets the image for its model, without the marker.
        std::vector<std::uint8_t> expected;
        // A processor taking kExtendedSize gets the extended image unchanged. Any other processor
        // gets the compact image adjusted for model 0 with a fresh checksum; in this table only
        // Alder reaches that branch.
        if (bench.line.processor.ImageSize() == kExtendedSize) {
            expected.assign(before.extended.begin(), before.extended.end());
        } else {
            CompactImage prepared = before.compact;
            AdjustCompactForModel(prepared, 0);
            UpdateChecksum(prepared, Layout::Compact);
            expected.assign(prepared.begin(), prepared.end());
        }
        // Only the low four bits of byte 0 are sent, so the marker is cleared.
        expected[0] = static_cast<std::uint8_t>(expected[0] & 0x0F);
        EXPECT_EQ(*bench.line.processor.LastUpload(), expected);
        // Each successful upload ends with exactly one shutdown of the unit.
        EXPECT_EQ(bench.line.processor.ShutDowns(), 1);
    }
}

// Cancel in the progress display: the link ends, a message says so, and the window is left as a
// failed transfer of that kind leaves it.
TEST(TransferCommands, CancelDuringATransferEndsTheLinkAndLeavesTheWindowAsAFailureWould) {
    for (const int button : {ctl::kDownload, ctl::kUpload}) {
        const bool download = button == ctl::kDownload;
        SCOPED_TRACE(download ? "download" : "upload");
        Bench bench(Processor(2));
        bench.LoadAndImport();
        const auto before = bench.Take();
        // The fake view presses Cancel once the status reaches that transfer's start text.
        bench.view.cancelAtStatus = download ? msg::kStatusDownloadStart : msg::kStatusUploadStart;
        bench.view.connectAnswers.push_back(ConnectChoice{0, 0});
        bench.window.OnCommand(button);

        EXPECT_EQ(bench.view.messages,
                  (std::vector<Message>{{msg::kTransferCancelled, MessageIcon::None}}));
        // From the press until the link had ended the display said so, Cancel offered no more;
        // the message came once it had closed.
        EXPECT_EQ(bench.view.display.status, msg::kProgressStopping);
        EXPECT_FALSE(bench.view.display.cancelOffered);
        EXPECT_FALSE(bench.view.displayAtMessage.at(0).open);
        EXPECT_EQ(bench.view.waitDepth, 0);
        // The processor has left configuration mode and stored no upload.
        EXPECT_FALSE(bench.line.processor.InConfigurationMode());
        EXPECT_FALSE(bench.line.processor.LastUpload().has_value());
        auto expected = before;
        expected.controls[ctl::kStatusLine].text = msg::kStatusTransferStopped;
        // A cancelled download disables the controls as a failed one does; a cancelled upload
        // leaves them as they were.
        if (download) {
            for (const int id : TwentyControls()) {
                expected.controls[id].enabled = false;
            }
        }
        EXPECT_EQ(bench.Take(), expected);
    }
}

}  // namespace
}  // namespace tessera::test

namespace tessera::test {
namespace {

// A folder of the test's own for the files a transfer saves.
struct TempFolder {
    TempDir dir;
    // Initialised after dir, which is declared above it, so the folder exists when its path is
    // read.
    std::string path = dir.Path();
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TransferBackup, OnlyAnUploadOffersIt) {
    Bench bench;
    bench.LoadAndImport(Layout::Extended);
    // Both connect dialogs are cancelled. backupOffered records, for each opening, whether the
    // backup choice was offered.
    bench.view.connectAnswers = {std::nullopt, std::nullopt};
    bench.window.OnCommand(ctl::kDownload);
    bench.window.OnCommand(ctl::kUpload);
    EXPECT_EQ(bench.view.backupOffered, (std::vector<bool>{false, true}));
}

TEST(TransferBackup, TheProcessorsConfigurationIsSavedBeforeTheUploadReplacesIt) {
    TempFolder folder;
    Bench bench(Processor(3));
    bench.LoadAndImport(Layout::Extended);
    // The processor's image before the upload replaces it; these are the bytes the backup must
    // hold.
    const std::vector<std::uint8_t> held = bench.line.processor.Image();
    const std::string backup = folder.path + "/before.cvx";
    // The third field asks for a backup, and its file name comes from the queued save answer.
    bench.view.connectAnswers.push_back(ConnectChoice{0, 0, true});
    bench.view.saveAnswers.push_back(backup);
    bench.window.OnCommand(ctl::kUpload);

    std::vector<std::uint8_t> expected = held;
    expected[0] |= kExtendedMarker;  // as Save writes a Damson's configuration
    EXPECT_EQ(Contents(backup), expected);
    EXPECT_TRUE(bench.line.processor.LastUpload().has_value());
    EXPECT_EQ(bench.view.transactions.size(), 1u);
    EXPECT_EQ(bench.view[ctl::kStatusLine].text, msg::kStatusUploadDone);

    // The backup is announced as one, naming its file, never as a download; beneath each message
    // the display shows the phase that has gone through, every step ticked.
    EXPECT_EQ(bench.view.messages,
              (std::vector<Message>{
                  {"The processor's configuration was saved to " + backup + ".", MessageIcon::None},
                  {"Uploading configuration to Damson is complete.\nUnit being shutdown",
                   MessageIcon::None}}));
    // One display per box: the first is captured after the backup phase and the second after the
    // upload.
    ASSERT_EQ(bench.view.displayAtMessage.size(), 2u);
    const auto& backedUp = bench.view.displayAtMessage[0];
    EXPECT_EQ(backedUp.steps,
              "\u2713 Back up the processor's configuration\n"
              "    \u2713 Connect to the processor\n"
              "    \u2713 Set the line speed\n"
              "    \u2713 Identify the processor\n"
              "    \u2713 Move the configuration block by block\n"
              "\u25CB Upload this configuration");
    // The backup phase is a download, so its status is the completed download's.
    EXPECT_EQ(backedUp.status, msg::kStatusDownloadDone);
    const auto& uploaded = bench.view.displayAtMessage[1];
    EXPECT_EQ(uploaded.steps,
              "\u2713 Back up the processor's configuration\n"
              "\u2713 Upload this configuration\n"
              "    \u2713 Connect to the processor\n"
              "    \u2713 Set the line speed\n"
              "    \u2713 Identify the processor\n"
              "    \u2713 Move the configuration block by block");
    EXPECT_EQ(uploaded.status, msg::kStatusUploadDone);
    // The display showed the two phases from its first drawing on.
    ASSERT_FALSE(bench.view.stepLists.empty());
    EXPECT_EQ(
        bench.view.stepLists.front().rfind("\u25B6 Back up the processor's configuration\n", 0), 0u)
        << bench.view.stepLists.front();
}

// A backup that could not be saved is known before the processor is asked for it: the upload
// ends before any port opens, naming the file and the reason.
TEST(TransferBackup, NothingIsUploadedWhenTheBackupCannotBeSaved) {
    TempFolder folder;
    Bench bench(Processor(2));
    bench.LoadAndImport();
    // The folder does not exist, so the backup cannot be written.
    const std::string backup = folder.path + "/missing/before.cvx";
    bench.view.connectAnswers.push_back(ConnectChoice{0, 0, true});
    bench.view.saveAnswers.push_back(backup);
    bench.window.OnCommand(ctl::kUpload);

    EXPECT_FALSE(bench.line.processor.LastUpload().has_value());
    // No line was made, so the failure was found before connecting.
    EXPECT_EQ(bench.linesMade, 0);
    EXPECT_TRUE(bench.view.transactions.empty());
    ASSERT_EQ(bench.view.messages.size(), 1u);
    // The box gives the backup failure text, the path, the reason, and then the note that no file
    // was written.
    EXPECT_EQ(bench.view.messages.back().text,
              std::string(msg::kBackupSaveFailed) + "\n" + backup + "\n\nThe folder " +
                  folder.path + "/missing does not exist.\n" + msg::kSaveNoFileWritten);
    EXPECT_EQ(bench.view.messages.back().icon, MessageIcon::Stop);
}

TEST(TransferBackup, CancellingItsFileDialogEndsTheUploadBeforeAnyPortOpens) {
    Bench bench(Processor(3));
    bench.LoadAndImport(Layout::Extended);
    bench.view.connectAnswers.push_back(ConnectChoice{0, 0, true});
    // nullopt answers the save dialog as cancelled.
    bench.view.saveAnswers.push_back(std::nullopt);
    bench.window.OnCommand(ctl::kUpload);
    EXPECT_EQ(bench.linesMade, 0);
    EXPECT_TRUE(bench.view.transactions.empty());
}

TEST(TransferLineLog, AKeptLogRecordsTheLineAndEveryMessageSaysWhereItIs) {
    Bench bench(Processor(3));
    // The fake view keeps the log text in lineLogText.
    bench.view.keepLineLog = true;
    bench.view.connectAnswers.push_back(ConnectChoice{0, 0});
    bench.window.OnCommand(ctl::kDownload);

    // One log is opened, named after the kind of transfer.
    EXPECT_EQ(bench.view.lineLogsOpened, std::vector<std::string>{"download"});
    const std::string& log = bench.view.lineLogText;
    EXPECT_NE(log.find("# open COM1\n"), std::string::npos) << log;
    // The log records the port's opening and closing, and what the editor wrote, in the form
    // shown.
    EXPECT_NE(log.find("editor  4D  \"M\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("# close COM1\n"), std::string::npos) << log;
    ASSERT_FALSE(bench.view.messages.empty());
    for (const auto& message : bench.view.messages) {
        EXPECT_NE(message.text.find("\n\nThe line log of this transfer is in "
                                    "/logs/line-download.log"),
                  std::string::npos)
            << message.text;
    }
    // The log changed nothing: the download went through as without it.
    EXPECT_EQ(bench.view[ctl::kStatusLine].text, msg::kStatusLoaded);
}

// A log that fills its disk part way is said beside the next message, naming the file and why;
// the transfer itself goes through.
TEST(TransferLineLog, ALogThatStopsTakingWritesIsSaidBesideTheNextMessage) {
    Bench bench(Processor(3));
    bench.view.keepLineLog = true;
    // The fake log accepts only this many bytes before refusing more, which is less than the
    // download writes.
    bench.view.lineLogRoom = 2000;
    bench.view.connectAnswers.push_back(ConnectChoice{0, 0});
    bench.window.OnCommand(ctl::kDownload);

    ASSERT_FALSE(bench.view.messages.empty());
    EXPECT_NE(
        bench.view.messages.back().text.find(
            "\n\nThe line log /logs/line-download.log is incomplete: No space left on device"),
        std::string::npos)
        << bench.view.messages.back().text;
    // The download itself still succeeded.
    EXPECT_EQ(bench.view[ctl::kStatusLine].text, msg::kStatusLoaded);
}

// A processor unplugged halfway: the message says why beneath its own text, whether or not a
// line log is kept, and the display beneath it shows where it stopped and the failed status.
TEST(TransferCommands, ALineThatGoesAwayIsNamedAsTheCauseWithOrWithoutALineLog) {
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "line log kept" : "no line log");
        // unplug=3 removes the device partway through, during the block transfer, as the step list
        // shows.
        Bench bench(Processor(3, {"unplug=3"}));
        bench.view.keepLineLog = logged;
        bench.view.connectAnswers.push_back(ConnectChoice{0, 0});
        bench.window.OnCommand(ctl::kDownload);

        std::string expected =
            "Failed to download configuration from Damson. There may not be a saved "
            "configuration on Damson.\nCause: the serial device is gone (unplugged, or its other "
            "end closed).";
        if (logged) {
            expected += "\n\nThe line log of this transfer is in /logs/line-download.log";
        }
        EXPECT_EQ(bench.view.messages, (std::vector<Message>{{expected, MessageIcon::None}}));
        ASSERT_EQ(bench.view.displayAtMessage.size(), 1u);
        const auto& beneath = bench.view.displayAtMessage[0];
        EXPECT_EQ(beneath.status, msg::kStatusDownloadFailed);
        // The step list stopped with the block transfer still the current step.
        EXPECT_NE(beneath.steps.find("\u25B6 Move the configuration block by block"),
                  std::string::npos)
            << beneath.steps;
        EXPECT_EQ(bench.view[ctl::kStatusLine].text, msg::kStatusDownloadFailed);
    }
}

// A signal or the session's end stops the transfer like Cancel, but shows no box: the program is
// ending, and nobody is there to answer it.
TEST(TransferCommands, AStopFromOutsideEndsTheTransferWithoutAMessage) {
    Bench bench(Processor(3));
    // The fake view reports a stop from outside once the download's start status appears.
    bench.view.stopFromOutsideAtStatus = msg::kStatusDownloadStart;
    bench.view.connectAnswers.push_back(ConnectChoice{0, 0});
    bench.window.OnCommand(ctl::kDownload);

    EXPECT_TRUE(bench.window.Session().StoppedFromOutside());
    // gtest streams the failure text only when the check fails, so front() is called only when a
    // message exists.
    EXPECT_TRUE(bench.view.messages.empty()) << bench.view.messages.front().text;
    // The display still shows the stopping status.
    EXPECT_EQ(bench.view.display.status, msg::kProgressStopping);
}

// Cancel names the log too, as every other message of a logged transfer does.
TEST(TransferLineLog, ACancelledTransferNamesItsLog) {
    Bench bench(Processor(3));
    bench.view.keepLineLog = true;
    bench.view.cancelAtStatus = msg::kStatusDownloadStart;
    bench.view.connectAnswers.push_back(ConnectChoice{0, 0});
    bench.window.OnCommand(ctl::kDownload);

    ASSERT_FALSE(bench.view.messages.empty());
    // The log sentence follows the cancel text after a blank line, as in every other box of a
    // logged transfer.
    EXPECT_EQ(bench.view.messages.back().text,
              std::string(msg::kTransferCancelled) +
                  "\n\nThe line log of this transfer is in /logs/line-download.log");
}

}  // namespace
}  // namespace tessera::test
