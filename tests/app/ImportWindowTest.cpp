// Import and Import Execute in the window: the set-up reaching the controls, refused files that
// keep the last import, execute reading the user's marks and digits, the local summary rebuilt
// last on every path, and a later Load keeping the import controls.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FakeEditorView.h"
#include "TestFiles.h"
#include "app/logic/EditorWindow.h"
#include "common/Messages.h"
#include "image/Checksum.h"
#include "image/OutputSummary.h"
#include "import/ImportControls.h"
#include "tests/import/ImportFixtures.h"

namespace tessera::test {
namespace {

using import_test::Holdings;
using import_test::HoldingsOf;
using import_test::LocalImages;
using import_test::MakeImportCompact;
using import_test::MakeImportExtended;
using import_test::MakeLocal;
using import_test::U;

// Values for the output-mode byte that the fixtures build images with.
constexpr std::uint8_t kSame = 0;
constexpr std::uint8_t kIndependent = 1;
// Negative as a signed byte: independent too.
constexpr std::uint8_t kIndependentHighBit = 0x80;

// Worded as Load words it.
std::string CannotRead(const std::string& path, const std::string& reason) {
    // The text Load shows for an unreadable file: the path, a blank line, the reason with a full
    // stop added, and the closing sentence. For example ("/tmp/x", "Is a directory") gives
    // "...file\n/tmp/x\n\nIs a directory.\nThe configuration in memory was not changed."
    return "Cannot read the configuration file\n" + path + "\n\n" + reason +
           ".\nThe configuration in memory was not changed.";
}

// Copies any image that has `begin()` and `end()` into bytes that can be written to a file.
template <typename Image>
std::vector<std::uint8_t> Bytes(const Image& image) {
    return {image.begin(), image.end()};
}

// One editor window with the build's own commands, driven as a user would through the view.
class Session {
  public:
    // The window is initialised before any command, as a real dialog would be.
    Session() { window.OnInitDialog(); }

    // Each call overwrites the same local.cvx with a compact local image of the given mode. An
    // ASSERT inside a helper only returns from the helper, so a failed load is recorded but the
    // calling test carries on.
    void Load(std::uint8_t localMode) {
        view.openAnswers.push_back(dir.Write("local.cvx", Bytes(MakeLocal(localMode).compact)));
        window.OnCommand(ctl::kLoad);
        ASSERT_EQ(view[ctl::kStatusLine].text, msg::kStatusLoaded);
    }
    void Import(const std::vector<std::uint8_t>& bytes) {
        ImportPath(dir.Write("from.cvx", bytes));
    }
    // `std::nullopt` makes the open dialog cancel.
    void ImportPath(std::optional<std::string> path) {
        view.openAnswers.push_back(std::move(path));
        window.OnCommand(ctl::kImport);
    }
    // Clears messages and events first, so the checks that follow see only what this execute
    // produced.
    void Execute() {
        view.messages.clear();
        view.events.clear();
        window.OnCommand(ctl::kImportExecute);
    }
    // What the user does in the import controls.
    void Tick(std::size_t k, bool checked = true) { view.SetCheck(ctl::kCopyCheckBox[k], checked); }
    void Type(std::size_t k, const std::string& text) {
        view.SetItemText(ctl::kDestinationField[k], text);
    }

    // A snapshot of both local images, used to show that an import or a refused execute leaves
    // them alone.
    LocalImages Images() const { return {window.CompactData(), window.ExtendedData()}; }
    // The text the local summary control should hold after a rebuild from the current compact
    // data.
    std::string LocalSummaryOfImages() const {
        return BuildOutputSummary(window.CompactData(), SummaryKind::Local);
    }
    bool ChecksumsMatch() const {
        return ChecksumMatches(window.CompactData(), Layout::Compact) &&
               ChecksumMatches(window.ExtendedData(), Layout::Extended);
    }

    TempDir dir;
    FakeEditorView view;
    // Declared after `view`, so the view exists when the window is built from it.
    EditorWindow window{view, NoLine};
};

// One import case: the local and imported output modes, the layout of the imported file, and the
// import controls expected afterwards. `destinations` is the expected destination of each imported
// output.
struct SetUpRow {
    std::uint8_t localMode;
    std::uint8_t importedMode;
    Layout fileLayout;
    bool firstBoxChecked;  // and every other box unchecked
    bool boxesEnabled;
    std::size_t fieldsEnabled;  // fields 0..n-1
    DestinationOutputs destinations;
};

// Traced rows. When both modes are same, only box 0 is ticked, the boxes are disabled, no field is
// enabled, and destination 0 becomes 0 while the others keep the typed 5. A same local mode under
// an independent import enables the boxes, enables no field and sets every destination to 0. An
// independent local mode under a same import enables field 0 only. When both are independent, all
// eight fields are enabled with destinations 0 to 7.
TEST(ImportWindow, EachSetUpRowReachesTheMarksEnablesAndFields) {
    const SetUpRow rows[] = {
        {kSame, kSame, Layout::Compact, true, false, 0, {0, 5, 5, 5, 5, 5, 5, 5}},
        {kSame, kIndependentHighBit, Layout::Extended, false, true, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {kIndependent, kSame, Layout::Extended, true, false, 1, {0, 5, 5, 5, 5, 5, 5, 5}},
        {kIndependentHighBit,
         kIndependent,
         Layout::Compact,
         false,
         true,
         8,
         {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const SetUpRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "local mode " << int(row.localMode)
                                          << ", imported mode " << int(row.importedMode));
        Session s;
        s.Load(row.localMode);
        // Left over from an earlier execute of the user's typing: the row decides what stays.
        for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
            // Typed before any import, then read by an Execute, which is expected to store a 5 for
            // every output.
            s.Type(k, "5");
        }
        s.Execute();
        ASSERT_EQ(s.window.DestinationOutputs(), (DestinationOutputs{5, 5, 5, 5, 5, 5, 5, 5}));
        s.view.messages.clear();
        // Ticked before the import, so each row also shows the import resetting box 6 to its own
        // mark.
        s.Tick(6);
        // A copy of every control's state, for checking that controls outside the import area did
        // not change.
        const auto before = s.view.controls;
        const LocalImages images = s.Images();

        // The compact form is the expected reference even for an extended file, because the window
        // keeps its import as a compact image.
        const CompactImage imported = MakeImportCompact(row.importedMode);
        s.Import(row.fileLayout == Layout::Extended ? Bytes(MakeImportExtended(row.importedMode))
                                                    : Bytes(imported));

        EXPECT_TRUE(s.view.messages.empty());
        // Both open dialogs are recorded: the Load from `Session::Load` and this import.
        EXPECT_EQ(s.view.openTitles,
                  (std::vector<std::string>{"Load Configuration From File",
                                            "Import Output Configuration From File"}));
        EXPECT_EQ(s.view[ctl::kImportedSummary].text,
                  BuildOutputSummary(imported, SummaryKind::Imported));
        for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
            SCOPED_TRACE(k);
            const ControlState& box = s.view[ctl::kCopyCheckBox[k]];
            const ControlState& field = s.view[ctl::kDestinationField[k]];
            EXPECT_EQ(box.checked, row.firstBoxChecked && k == 0);
            EXPECT_EQ(box.enabled, row.boxesEnabled);
            EXPECT_EQ(field.enabled, k < row.fieldsEnabled);
            EXPECT_EQ(field.text, std::to_string(row.destinations[k]));
        }
        EXPECT_TRUE(s.view[ctl::kImportExecute].enabled);
        EXPECT_EQ(s.window.DestinationOutputs(), row.destinations);
        // The window keeps the imported mode byte unchanged, including the high-bit form.
        EXPECT_EQ(s.window.ImportData()[kOutputModeOffset], row.importedMode);
        // The imported output area, from its start up to the checksum, is copied into the import
        // data byte for byte.
        EXPECT_TRUE(std::equal(imported.begin() + kCompact.outputArea,
                               imported.begin() + kCompact.checksum,
                               s.window.ImportData().begin() + kCompact.outputArea));
        // Nothing outside the import controls and the imported summary moved.
        for (const int id : {ctl::kLoad, ctl::kSave, ctl::kDownload, ctl::kUpload, ctl::kImport,
                             ctl::kExit, ctl::kStatusLine, ctl::kLocalSummary}) {
            EXPECT_EQ(s.view[id], before.at(id)) << id;
        }
        // An import never writes to the local images.
        EXPECT_EQ(HoldingsOf(s.Images()), HoldingsOf(images));
        EXPECT_EQ(s.window.CompactData(), images.compact);
    }
}

TEST(ImportWindow, ARefusedImportKeepsTheLastImportAndTheUsersChoices) {
    Session s;
    s.Load(kIndependent);
    s.Import(Bytes(MakeImportCompact(kIndependent)));
    // User choices made before the refused imports, which every case must leave untouched.
    s.Tick(3);
    s.Type(2, "6");
    const auto controls = s.view.controls;
    const CompactImage importImage = s.window.ImportData();
    const DestinationOutputs destinations = s.window.DestinationOutputs();
    const LocalImages images = s.Images();

    const std::string fifo = s.dir.PathOf("fifo.cvx");
    // POSIX only. The expected message shows the window turning down a named pipe without opening
    // it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = s.dir.PathOf("gone.cvx");
    const std::string folder = s.dir.PathOf("folder.cvx");
    std::filesystem::create_directory(folder);
    // A compact-length file whose marker is set is expected to be refused with the checksum
    // message.
    FileSpec markedCompact;
    markedCompact.marker = true;
    const struct {
        const char* what;
        std::optional<std::string> path;
        std::string message;  // empty: none
    } cases[] = {
        {"cancelled", std::nullopt, ""},
        {"too short", s.dir.Write("short.cvx", std::vector<std::uint8_t>(10000, 0)),
         msg::kFileInvalid},
        {"bad checksum",
         s.dir.Write("bad.cvx", ConfigFileBytes({Layout::Extended, kExtendedSize, false})),
         msg::kChecksumIncorrect},
        {"compact length, extended marker",
         s.dir.Write("marked.cvx", ConfigFileBytes(markedCompact)), msg::kChecksumIncorrect},
        // A pipe with no writer would block the window if it were opened.
        {"pipe", fifo, CannotRead(fifo, "Not a regular file (a named pipe)")},
        {"missing", missing, CannotRead(missing, "No such file or directory")},
        {"folder", folder, CannotRead(folder, "Is a directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.view.messages.clear();
        // Every case, the cancelled one included, opens exactly one dialog.
        const int dialogs = s.view.dialogsShown;

        s.ImportPath(c.path);

        EXPECT_EQ(s.view.dialogsShown, dialogs + 1);
        if (c.message.empty()) {
            EXPECT_TRUE(s.view.messages.empty());
        } else {
            EXPECT_EQ(s.view.messages, (std::vector<Message>{{c.message, MessageIcon::Stop}}));
        }
        // A refused or cancelled import leaves the controls, the held import, the destinations and
        // both local images as they were.
        EXPECT_EQ(s.view.controls, controls);
        EXPECT_EQ(s.window.ImportData(), importImage);
        EXPECT_EQ(s.window.DestinationOutputs(), destinations);
        EXPECT_EQ(s.window.CompactData(), images.compact);
        EXPECT_EQ(s.window.ExtendedData(), images.extended);
    }
}

// Output 3 is ticked with "9", which is out of range: it gives the range message and copies
// nothing. The execute still completes, so an out-of-range digit skips only its own output. Output
// 4 with "1" lands on local output 1, and output 6 lands on 6.
TEST(ImportWindow, ExecuteCopiesWhatTheUserTickedAndTypedAndRebuildsTheSummaryLast) {
    Session s;
    s.Load(kIndependent);
    s.Import(Bytes(MakeImportCompact(kIndependent)));
    s.Tick(3);
    s.Type(3, "9");
    s.Tick(4);
    s.Type(4, "1");
    s.Tick(6);      // keeps its 6
    s.Type(7, "");  // not ticked: its empty field does not matter
    s.view.SetItemText(ctl::kLocalSummary, "stale");
    const auto controls = s.view.controls;
    const CompactImage importImage = s.window.ImportData();

    s.Execute();

    EXPECT_EQ(s.view.messages,
              (std::vector<Message>{{msg::kDestinationOutOfRange, MessageIcon::Stop},
                                    {msg::kImportComplete, MessageIcon::None}}));
    EXPECT_EQ(HoldingsOf(s.Images()), (Holdings{U, 4, U, U, U, U, 6, U}));
    EXPECT_TRUE(s.ChecksumsMatch());
    // The refused 9 is still stored for output 3. The untouched field 7 keeps the 7 it was given
    // by the import.
    EXPECT_EQ(s.window.DestinationOutputs(), (DestinationOutputs{0, 1, 2, 9, 1, 5, 6, 7}));
    ASSERT_FALSE(s.view.events.empty());
    // The last view event is the summary text write, so the summary is rebuilt after both
    // messages.
    EXPECT_EQ(s.view.events.back(), "text 1020");
    EXPECT_EQ(s.view[ctl::kLocalSummary].text, s.LocalSummaryOfImages());
    // The choices stay, so the same import can be run again with others.
    auto expected = controls;
    expected[ctl::kLocalSummary].text = s.LocalSummaryOfImages();
    EXPECT_EQ(s.view.controls, expected);
    EXPECT_EQ(s.window.ImportData(), importImage);
}

// Unlike an out-of-range digit, an empty field in a ticked output stops the whole execute: in the
// last case output 5 holds a valid "3" and is still not copied. The empty field named is 2,
// although 5 was ticked first. The summary is rebuilt after the message either way.
TEST(ImportWindow, AnExecuteThatCopiesNothingStillRebuildsTheSummaryAfterItsMessage) {
    const struct {
        const char* what;
        std::uint8_t importedMode;
        std::vector<std::pair<std::size_t, std::string>> typed;  // into ticked boxes' fields
        std::vector<std::size_t> ticked;
        std::string message;
        int focused;  // Load: focus left where the window put it at start
    } cases[] = {
        {"imported same mode, field 0 holds 8",
         kSame,
         {{0, "8"}},
         {},
         msg::kDestinationOutOfRange,
         ctl::kLoad},
        {"imported same mode, field 0 empty",
         kSame,
         {{0, ""}},
         {},
         "Destination output for Imported Out 0 is empty! Please enter a digit 0-7.",
         ctl::kDestinationField[0]},
        {"both independent, a ticked field empty",
         kIndependent,
         {{2, ""}, {5, "3"}},
         {5, 2},
         "Destination output for Imported Out 2 is empty! Please enter a digit 0-7.",
         ctl::kDestinationField[2]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.Load(kIndependent);
        s.Import(Bytes(MakeImportCompact(c.importedMode)));
        for (const auto& [k, text] : c.typed) {
            s.Type(k, text);
        }
        for (const std::size_t k : c.ticked) {
            s.Tick(k);
        }
        s.view.SetItemText(ctl::kLocalSummary, "stale");
        const LocalImages images = s.Images();
        const DestinationOutputs destinations = s.window.DestinationOutputs();

        s.Execute();

        EXPECT_EQ(s.view.messages, (std::vector<Message>{{c.message, MessageIcon::Stop}}));
        EXPECT_EQ(s.view.focused, c.focused);
        EXPECT_EQ(s.window.CompactData(), images.compact);
        EXPECT_EQ(s.window.ExtendedData(), images.extended);
        // Expected event order: the message, then a focus move only when a field is to blame, then
        // the summary text.
        std::vector<std::string> shown = {"message " + c.message};
        if (c.focused != ctl::kLoad) {
            shown.push_back("focus " + std::to_string(c.focused));
        }
        shown.emplace_back("text 1020");
        EXPECT_EQ(s.view.events, shown);
        EXPECT_EQ(s.view[ctl::kLocalSummary].text, s.LocalSummaryOfImages());
        // Destinations are checked only for the empty-field cases. The out-of-range case may store
        // the digit, as the execute test above shows.
        if (c.focused != ctl::kLoad) {  // an empty field takes no number from any field
            EXPECT_EQ(s.window.DestinationOutputs(), destinations);
        }
    }
}

// Both ticked outputs, 2 and 5 (5 typed as "7"), are expected to land on local output 0 once the
// local mode is same.
TEST(ImportWindow, ALaterLoadKeepsTheImportControlsAndExecuteFollowsTheNewLocalMode) {
    Session s;
    s.Load(kIndependent);
    s.Import(Bytes(MakeImportCompact(kIndependent)));
    s.Tick(2);
    s.Tick(5);
    s.Type(5, "7");
    auto expected = s.view.controls;
    const CompactImage importImage = s.window.ImportData();

    // The new local file has the same-output mode. The import controls set up for the earlier
    // independent file are not reset.
    s.Load(kSame);

    expected[ctl::kLocalSummary].text = s.LocalSummaryOfImages();
    EXPECT_EQ(s.view.controls, expected);  // Import, Save, Upload were enabled already
    EXPECT_EQ(s.window.ImportData(), importImage);

    s.Execute();

    // Local same mode: every ticked output lands on output 0, the last one ticked by k wins.
    EXPECT_EQ(HoldingsOf(s.Images()), (Holdings{5, U, U, U, U, U, U, U}));
    EXPECT_EQ(s.view.messages, (std::vector<Message>{{msg::kImportComplete, MessageIcon::None}}));
    EXPECT_TRUE(s.ChecksumsMatch());
    EXPECT_EQ(s.view[ctl::kLocalSummary].text, s.LocalSummaryOfImages());
}

}  // namespace
}  // namespace tessera::test
