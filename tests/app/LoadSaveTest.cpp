// Load and Save through the window logic: every length class and checksum outcome, failed loads
// that keep everything, and Save choosing the image by the layout marker.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "FakeEditorView.h"
#include "TestFiles.h"
#include "app/logic/EditorWindow.h"
#include "common/Messages.h"
#include "image/Checksum.h"
#include "image/OutputSummary.h"

namespace tessera::test {
namespace {

// Each test gets a window whose OnInitDialog has already run and a private folder for its files.
// Load and Save go through OnCommand with the path queued in the fake view, as a user's answer to
// the file dialog would be.
class LoadSaveTest : public ::testing::Test {
  protected:
    LoadSaveTest() { window.OnInitDialog(); }

    // A failed ASSERT here returns only from this helper, not from the calling test, so the test
    // goes on after it.
    void Load(const std::string& path) {
        view.openAnswers.push_back(path);
        ASSERT_TRUE(window.OnCommand(ctl::kLoad));
    }
    void Save(const std::string& path) {
        view.saveAnswers.push_back(path);
        ASSERT_TRUE(window.OnCommand(ctl::kSave));
    }

    // Everything a load may touch.
    struct Snapshot {
        std::map<int, ControlState> controls;
        CompactImage compact;
        ExtendedImage extended;
        CompactImage import;
        std::array<std::uint32_t, 8> destinations;
        // The defaulted equality compares every member, so one comparison shows that neither a
        // control nor any image nor the destination outputs changed.
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const {
        return {view.controls, window.CompactData(), window.ExtendedData(), window.ImportData(),
                window.DestinationOutputs()};
    }

    TempDir dir;
    FakeEditorView view;
    // Members are built in declaration order, and the window is constructed from the view, so it
    // has to come after view.
    EditorWindow window{view, {}};
};

// One file of the table: its length, and whether byte 200 keeps the sample's checksum or is
// flipped by ConfigFileBytes.
struct LengthCase {
    std::size_t length;
    bool checksumValid;
};

// Names the case for SCOPED_TRACE, so a failure reports which length and outcome it came from.
std::string Describe(const LengthCase& c) {
    return std::to_string(c.length) + (c.checksumValid ? " bytes, checksum right" : " bytes, bad");
}

TEST_F(LoadSaveTest, EveryLengthClassAndChecksumOutcome) {
    const LengthCase cases[] = {
        {0, true},      {1, true},     {10375, true}, {10375, false}, {10376, true},
        {10376, false}, {10377, true}, {11771, true}, {11771, false}, {11772, true},
        {11772, false}, {11773, true}, {50000, true}, {50000, false},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        // Each case gets a window and view of its own, so the messages and images of one case
        // never reach the next; the fixture's window stays unused here.
        FakeEditorView freshView;
        EditorWindow fresh(freshView, {});
        fresh.OnInitDialog();
        // The controls as OnInitDialog left them, used as the reference for the cases that must
        // change nothing.
        const auto before = freshView.controls;
        // Files at least kExtendedSize long start from the extended sample and shorter ones from
        // the compact sample. ConfigFileBytes then cuts or pads to the length, so a 50000-byte
        // file is a whole image followed by padding.
        const Layout layout = c.length >= kExtendedSize ? Layout::Extended : Layout::Compact;
        const auto bytes = ConfigFileBytes({layout, c.length, c.checksumValid});
        freshView.openAnswers.push_back(dir.Write("file.cvx", bytes));

        fresh.LoadConfiguration();

        // Length is judged before the checksum: {0, true} and {1, true} end here with kFileInvalid
        // although their checksum flag is set, and nothing is loaded.
        if (c.length < kCompactSize) {
            EXPECT_EQ(freshView.messages,
                      (std::vector<Message>{{msg::kFileInvalid, MessageIcon::Stop}}));
            EXPECT_EQ(freshView.controls, before);
            EXPECT_EQ(fresh.CompactData(), CompactImage{});
            continue;
        }
        // A file that is long enough but has a flipped byte is refused whole: neither image is
        // filled and the controls stay as initialised.
        if (!c.checksumValid) {
            EXPECT_EQ(freshView.messages,
                      (std::vector<Message>{{msg::kChecksumIncorrect, MessageIcon::Stop}}));
            EXPECT_EQ(freshView.controls, before);
            EXPECT_EQ(fresh.CompactData(), CompactImage{});
            EXPECT_EQ(fresh.ExtendedData(), ExtendedImage{});
            continue;
        }
        EXPECT_TRUE(freshView.messages.empty());
        // The image the file held must equal its first bytes, and the other image is filled too
        // and passes its own checksum check. Bytes past the image, such as the padding of the
        // 50000-byte case, are not compared.
        if (layout == Layout::Extended) {
            EXPECT_TRUE(std::equal(fresh.ExtendedData().begin(), fresh.ExtendedData().end(),
                                   bytes.begin()));
            // Byte 0 of the compact image is the file's byte 0, with the marker bits included.
            EXPECT_EQ(fresh.CompactData()[0], bytes[0]);
            EXPECT_TRUE(ChecksumMatches(fresh.CompactData(), Layout::Compact));
        } else {
            EXPECT_TRUE(
                std::equal(fresh.CompactData().begin(), fresh.CompactData().end(), bytes.begin()));
            // After a compact file has been loaded, the extended image carries the marker in byte
            // 0.
            EXPECT_EQ(fresh.ExtendedData()[0] & kMarkerMask, kExtendedMarker);
            EXPECT_TRUE(ChecksumMatches(fresh.ExtendedData(), Layout::Extended));
        }
        EXPECT_EQ(freshView[ctl::kStatusLine].text, "Status: configuration is loaded into memory.");
        // A load enables Import, Save and Upload but leaves Import Execute off in this fresh
        // window.
        for (const int id : {ctl::kImport, ctl::kSave, ctl::kUpload}) {
            EXPECT_TRUE(freshView[id].enabled) << id;
        }
        EXPECT_FALSE(freshView[ctl::kImportExecute].enabled);
        // The sample has independent outputs, output 0 at 1920 x 1080 and 60 Hz, in either layout.
        EXPECT_EQ(freshView[ctl::kLocalSummary].text.rfind(
                      "Local Output Info:\nIndep. Output Mode\n0 - 1920 x 1080 60.00\t", 0),
                  0u);
        // The local summary is built from the compact image, whichever layout the file had.
        EXPECT_EQ(freshView[ctl::kLocalSummary].text,
                  BuildOutputSummary(fresh.CompactData(), SummaryKind::Local));
        EXPECT_EQ(freshView[ctl::kImportedSummary].text, "Imported Output Info: N/A");
    }
}

TEST_F(LoadSaveTest, AFailedLoadKeepsTheConfigurationAndEveryControl) {
    // A compact file from seed 7 with no marker is loaded first, so that the failures below have a
    // configuration to keep.
    Load(dir.Write("good.cvx", ConfigFileBytes({Layout::Compact, kCompactSize, true, false, 7})));
    ASSERT_TRUE(view.messages.empty());
    // The import controls as a finished import leaves them.
    view.EnableControl(ctl::kImportExecute, true);
    view.EnableControl(ctl::kCopyCheckBox[3], true);
    view.SetCheck(ctl::kCopyCheckBox[3], true);
    view.SetItemText(ctl::kImportedSummary, "Imported Output Info:\nfrom an import");
    view.SetItemText(ctl::kDestinationField[3], "5");
    const Snapshot before = Take();

    // A directory and a FIFO with a .cvx name are the two cases that the load must refuse by file
    // type. mkfifo returns 0 when the pipe was made.
    std::filesystem::create_directory(dir.PathOf("folder.cvx"));
    ASSERT_EQ(::mkfifo(dir.PathOf("pipe.cvx").c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string message;
    } failures[] = {
        {dir.Write("short.cvx", std::vector<std::uint8_t>(10375, 0)), msg::kFileInvalid},
        {dir.Write("empty.cvx", {}), msg::kFileInvalid},
        {dir.Write("bad.cvx", ConfigFileBytes({Layout::Compact, kCompactSize, false})),
         msg::kChecksumIncorrect},
        {dir.Write("badx.cvx", ConfigFileBytes({Layout::Extended, kExtendedSize, false})),
         msg::kChecksumIncorrect},
        {dir.PathOf("missing.cvx"),
         "Cannot read the configuration file\n" + dir.PathOf("missing.cvx") +
             "\n\nNo such file or directory.\nThe configuration in memory was not changed."},
        {dir.PathOf("folder.cvx"),
         "Cannot read the configuration file\n" + dir.PathOf("folder.cvx") +
             "\n\nIs a directory.\nThe configuration in memory was not changed."},
        // Nothing writes into the pipe: reading it would hang the window for good.
        {dir.PathOf("pipe.cvx"),
         "Cannot read the configuration file\n" + dir.PathOf("pipe.cvx") +
             "\n\nNot a regular file (a named pipe).\nThe configuration in memory was not "
             "changed."},
    };
    // The messages are cleared first, so each failure must produce exactly one Stop box with its
    // own text.
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.path);
        view.messages.clear();
        Load(failure.path);
        EXPECT_EQ(view.messages, (std::vector<Message>{{failure.message, MessageIcon::Stop}}));
        // Every failure is compared with the same snapshot, so several failures in a row must not
        // shift the state either.
        EXPECT_TRUE(Take() == before);
    }

    view.messages.clear();
    // Unlike the failures above, an open dialog that returns nothing shows no box and changes
    // nothing.
    window.LoadConfiguration();  // the dialog is cancelled
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(Take() == before);
}

// A second, successful load replaces the configuration but must not disturb the import controls or
// the import image.
TEST_F(LoadSaveTest, ASuccessfulLoadAfterAnImportKeepsTheImportControls) {
    Load(dir.Write("a.cvx", ConfigFileBytes({Layout::Compact, kCompactSize, true, false, 1})));
    view.EnableControl(ctl::kImportExecute, true);
    view.EnableControl(ctl::kDestinationField[0], true);
    view.SetCheck(ctl::kCopyCheckBox[0], true);
    // A status text that no load writes, so the test can see the load set the status again.
    view.SetItemText(ctl::kStatusLine, "Status: something else");
    auto expected = view.controls;
    const auto importImage = window.ImportData();

    Load(dir.Write("b.cvx", ConfigFileBytes({Layout::Extended, kExtendedSize, true, true, 2})));

    expected[ctl::kStatusLine].text = "Status: configuration is loaded into memory.";
    // The summary text is taken from the view, so this test checks only that nothing besides the
    // summary and the status changed.
    expected[ctl::kLocalSummary].text = view[ctl::kLocalSummary].text;
    EXPECT_EQ(view.controls, expected);
    EXPECT_EQ(window.ImportData(), importImage);
    // The second file was written with the marker set, so the extended image carries it after the
    // load.
    EXPECT_EQ(window.ExtendedData()[0] & kMarkerMask, kExtendedMarker);
}

// The file that Load reads, and the length that Save must then write for it.
struct SaveCase {
    Layout layoutRead;
    bool marker;
    std::size_t savedLength;
};

TEST_F(LoadSaveTest, SaveWritesTheImageTheMarkerSelects) {
    // The saved length depends only on the marker: a compact file with the marker saves
    // kExtendedSize bytes, and an extended file without it saves kCompactSize.
    const SaveCase cases[] = {
        {Layout::Compact, false, kCompactSize},
        {Layout::Compact, true, kExtendedSize},
        {Layout::Extended, false, kCompactSize},
        {Layout::Extended, true, kExtendedSize},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(std::string(c.layoutRead == Layout::Extended ? "extended" : "compact") +
                     (c.marker ? " file with marker" : " file without marker"));
        const auto bytes = ConfigFileBytes({c.layoutRead, ImageSize(c.layoutRead), true, c.marker});
        Load(dir.Write("in.cvx", bytes));
        // Saving over a longer file leaves exactly the image.
        const std::string out = dir.Write("out.cvx", std::vector<std::uint8_t>(20000, 0xEE));
        // out already holds 20000 bytes of 0xEE, so a save that did not truncate the file would
        // leave a tail and fail the size check.
        Save(out);

        const auto saved = ReadBytes(out);
        ASSERT_EQ(saved.size(), c.savedLength);
        // The saved bytes are the whole in-memory image that the marker selected.
        if (c.savedLength == kExtendedSize) {
            EXPECT_TRUE(std::equal(saved.begin(), saved.end(), window.ExtendedData().begin()));
        } else {
            EXPECT_TRUE(std::equal(saved.begin(), saved.end(), window.CompactData().begin()));
        }
        // A file whose marker matches its length comes back byte for byte.
        if (c.savedLength == bytes.size()) {
            EXPECT_EQ(saved, bytes);
        }
        // A good save shows no box and keeps the loaded status line.
        EXPECT_TRUE(view.messages.empty());
        EXPECT_EQ(view[ctl::kStatusLine].text, "Status: configuration is loaded into memory.");
    }
}

TEST_F(LoadSaveTest, ASaveThatCannotWriteSaysWhereAndWhyAndChangesNothing) {
    // The default FileSpec is a compact sample of kCompactSize bytes with a valid checksum and no
    // marker.
    Load(dir.Write("in.cvx", ConfigFileBytes({})));
    const auto before = Take();
    // The file sits in a folder that does not exist, so the write fails before any file is
    // created.
    const std::string target = dir.PathOf("no-such-folder/out.cvx");

    Save(target);

    EXPECT_EQ(view.messages,
              (std::vector<Message>{{"Cannot save the configuration to\n" + target +
                                         "\n\nThe folder " + dir.PathOf("no-such-folder") +
                                         " does not exist.\nNothing was written. Choose another "
                                         "folder or name and try again.",
                                     MessageIcon::Stop}}));
    // A failed save changes no control and no image.
    EXPECT_TRUE(Take() == before);

    view.messages.clear();
    window.SaveConfiguration();  // the dialog is cancelled
    EXPECT_TRUE(view.messages.empty());
    // The three dialogs are Load's open dialog, the failed save dialog and the cancelled one,
    // which shows no box.
    EXPECT_EQ(view.dialogsShown, 3);
}

}  // namespace
}  // namespace tessera::test
