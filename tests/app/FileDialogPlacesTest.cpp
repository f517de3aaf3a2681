// Where the window's file dialogs open and what Save offers: the folder of the last file loaded,
// saved or imported, kept in the settings for the next window; the configuration's own name; the
// backup's own title. Portable: it runs under Wine for the Windows build too.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BorrowedLine.h"
#include "FakeEditorView.h"
#include "TestFiles.h"
#include "app/logic/EditorWindow.h"
#include "app/logic/FileDialogPlaces.h"
#include "common/Messages.h"
#include "image/ConfigFile.h"
#include "image/SampleImage.h"
#include "tests/sim/LineFixture.h"

namespace tessera::test {
namespace {

using tessera::testing::Line;
using Dialog = FakeEditorView::FileDialog;

// True only where the platform's preferred separator is a backslash, as in the Windows build run
// under Wine. Drive-letter and share paths are only tested there, and elsewhere a backslash is
// tested as an ordinary character of a file name.
constexpr bool kBackslashSeparates = std::filesystem::path::preferred_separator == '\\';

// A root-level file keeps "/" as its folder and a bare name gives an empty folder. Spaces,
// brackets, an asterisk and a non-ASCII letter pass through both functions unchanged.
TEST(FileDialogPlaces, APathSplitsIntoItsFolderAndName) {
    struct Case {
        std::string path, folder, name;
    };
    std::vector<Case> cases = {
        {"/home/ana/racks/site 1.cvx", "/home/ana/racks", "site 1.cvx"},
        {"/site.cvx", "/", "site.cvx"},
        {"site.cvx", "", "site.cvx"},
        {"/home/ana/Ärger [*].cvx", "/home/ana", "Ärger [*].cvx"},
    };
    if (kBackslashSeparates) {
        cases.push_back({"C:\\Users\\ana\\site.cvx", "C:\\Users\\ana", "site.cvx"});
        // As with "/site.cvx", a file at the root of a drive keeps the separator in its folder, so
        // "C:\\" rather than "C:".
        cases.push_back({"C:\\site.cvx", "C:\\", "site.cvx"});
        cases.push_back({"\\\\server\\share\\site.cvx", "\\\\server\\share", "site.cvx"});
    } else {
        // Here the backslash belongs to the name, so only the last forward slash splits the path.
        cases.push_back({"/home/ana/back\\slash.cvx", "/home/ana", "back\\slash.cvx"});
    }
    for (const Case& c : cases) {
        // Streaming the path onto each expectation names the failing case, because every case runs
        // inside one test.
        EXPECT_EQ(FolderOfFile(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
}

// Going by these cases, ".cvx" is added only to a name with no suffix ("Damson" becomes
// "Damson.cvx"). A name that already has a suffix is offered unchanged, whatever its case or kind,
// and an empty name stays empty.
TEST(FileDialogPlaces, SaveOffersTheFileNameOrTheModelNameWithTheSuffix) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Damson", "Damson.cvx"},
        {"site.cvx", "site.cvx"},
        {"site.CVX", "site.CVX"},
        {"site.backup", "site.backup"},
        {"odd [*] name.cvx", "odd [*] name.cvx"},
    };
    for (const auto& [name, offered] : cases) {
        EXPECT_EQ(SuggestedFileName(name), offered) << name;
    }
}

// The line's processor in every Desk. A download from it is expected to make Save offer
// "Damson.cvx".
sim::ProcessorConfig Damson() {
    sim::ProcessorConfig config;
    config.modelCode = 3;
    return config;
}

// A window over `settings`, with a Damson on COM1 and three folders of files.
struct Desk {
    // Members are built in declaration order, so the temporary folders, the view and the line all
    // exist before the window, whose line factory captures `this` and lends out `line`. Two Desks
    // given the same settings pointer act as two windows over one store of settings. The settings
    // are installed on the view before OnInitDialog is called.
    explicit Desk(std::shared_ptr<MemorySettings> shared = std::make_shared<MemorySettings>())
        : line(Damson()),
          window(
              view, [this] { return std::make_unique<BorrowedLine>(line); }, &view) {
        view.settings = std::move(shared);
        window.OnInitDialog();
    }
    // Writes a configuration file built from default options and returns its path, ready to be
    // queued as a dialog answer.
    static std::string Valid(const TempDir& dir, const std::string& name) {
        return dir.Write(name, ConfigFileBytes({}));
    }
    // The fake open dialog hands out queued answers in order. The answer must be queued before the
    // command that opens the dialog.
    void Load(const std::string& path) {
        view.openAnswers.push_back(path);
        window.OnCommand(ctl::kLoad);
    }
    void Import(const std::string& path) {
        view.openAnswers.push_back(path);
        window.OnCommand(ctl::kImport);
    }
    // A `std::nullopt` answer cancels the save dialog, which is still recorded in `fileDialogs`.
    void Save(const std::optional<std::string>& path) {
        view.saveAnswers.push_back(path);
        window.OnCommand(ctl::kSave);
    }
    // Callers must have opened at least one dialog, since `back()` on an empty vector is
    // undefined.
    const Dialog& LastDialog() const { return view.fileDialogs.back(); }

    // Declared first, so these folders are removed only after the window, line and view are
    // destroyed.
    TempDir first, second, third;
    FakeEditorView view;
    Line line;
    EditorWindow window;
};

// Each dialog opens where the previous accepted file was. The first Load has no folder yet, so it
// is "". The Import opens in `first` after local.cvx; the Save opens in `second` after the import
// and offers "local.cvx". The next Load opens in `third` after saving there, and the final
// cancelled Save opens in `first` and offers "again.cvx".
TEST(FileDialogPlaces, EachDialogOpensWhereTheLastFileWasLoadedSavedOrImported) {
    Desk desk;
    desk.Load(Desk::Valid(desk.first, "local.cvx"));
    desk.Import(Desk::Valid(desk.second, "from.cvx"));
    desk.Save(desk.third.PathOf("saved.cvx"));
    desk.Load(Desk::Valid(desk.first, "again.cvx"));
    // Cancelling the save is not an error: the messages below stay empty.
    desk.Save(std::nullopt);
    EXPECT_EQ(desk.view.fileDialogs,
              (std::vector<Dialog>{
                  {false, msg::kLoadDialogTitle, "", ""},
                  {false, msg::kImportDialogTitle, desk.first.Path(), ""},
                  {true, msg::kSaveDialogTitle, desk.second.Path(), "local.cvx"},
                  {false, msg::kLoadDialogTitle, desk.third.Path(), ""},
                  {true, msg::kSaveDialogTitle, desk.first.Path(), "again.cvx"},
              }));
    EXPECT_TRUE(desk.view.messages.empty());
}

// Only a file that was taken moves the dialogs: a cancelled dialog or a refused file does not.
TEST(FileDialogPlaces, ACancelledDialogOrARefusedFileLeavesTheFolder) {
    // Nothing moves the folder away from `first`: a three-byte file, a cancelled import, a bad
    // checksum, and a save into a folder that does not exist. Three of these produce a message.
    Desk desk;
    desk.Load(Desk::Valid(desk.first, "local.cvx"));
    desk.Load(std::string(desk.second.Write("short.cvx", {1, 2, 3})));
    desk.window.OnCommand(ctl::kImport);  // cancelled
    desk.Import(desk.second.Write("bad.cvx", ConfigFileBytes({.checksumValid = false})));
    // The folder under `second` is never made, so this save fails and gives the third message.
    desk.Save(desk.second.PathOf("missing folder/saved.cvx"));
    desk.window.OnCommand(ctl::kLoad);
    EXPECT_EQ(desk.LastDialog().folder, desk.first.Path());
    EXPECT_EQ(desk.view.messages.size(), 3u);  // the short file, the bad checksum, the save
}

// `before` is destroyed at the end of its block, so `after` can learn the folder only through the
// shared settings. Both of its dialogs have no queued answer and so are cancelled.
TEST(FileDialogPlaces, ANewWindowOverTheSameSettingsOpensWhereTheLastOneLeftOff) {
    auto settings = std::make_shared<MemorySettings>();
    TempDir kept;
    {
        Desk before(settings);
        before.Load(Desk::Valid(kept, "local.cvx"));
    }
    Desk after(settings);
    after.window.OnCommand(ctl::kImport);
    after.window.OnCommand(ctl::kLoad);
    EXPECT_EQ(after.view.fileDialogs,
              (std::vector<Dialog>{{false, msg::kImportDialogTitle, kept.Path(), ""},
                                   {false, msg::kLoadDialogTitle, kept.Path(), ""}}));
    // `textWrites` counts text writes to the shared settings. The only one comes from the first
    // window's Load.
    EXPECT_EQ(settings->textWrites, 1);  // loading from the same folder again writes nothing
}

// `removed` is declared before `before`, so the window is destroyed first and the folder is
// deleted afterwards. The setting then still names a folder that no longer exists.
TEST(FileDialogPlaces, AFolderThatIsGoneLeavesTheDialogAtItsOwnDefaultQuietly) {
    auto settings = std::make_shared<MemorySettings>();
    std::string gone;
    {
        TempDir removed;
        gone = removed.Path();
        Desk before(settings);
        before.Load(Desk::Valid(removed, "local.cvx"));
    }
    // Gives the settings an entry besides the folder, so the new window starts over more than just
    // that key.
    settings->texts["unrelated"] = "x";
    Desk after(settings);
    after.window.OnCommand(ctl::kLoad);
    ASSERT_EQ(settings->texts.at(kLastFolderKey), gone);
    EXPECT_EQ(after.LastDialog(), (Dialog{false, msg::kLoadDialogTitle, "", ""}));
    EXPECT_TRUE(after.view.messages.empty());
}

// Save dialogs in order: nothing loaded offers "", the Save after loading offers the loaded name,
// and the next offers "renamed.cvx". The download from COM1 offers "Damson.cvx". A download that
// finds no processor then makes Save offer nothing again.
TEST(FileDialogPlaces, SaveOffersTheLoadedOrSavedFileOrTheDownloadedModelAndNothingWhenEmpty) {
    Desk desk;
    // No save answer is queued, so the dialog opens and is cancelled, and only its offered name is
    // recorded.
    desk.window.SaveConfiguration();  // nothing loaded yet
    desk.Load(Desk::Valid(desk.first, "site [1].cvx"));
    desk.Save(desk.first.PathOf("renamed"));  // a suffix is the dialog's to add, not the logic's
    desk.window.SaveConfiguration();
    desk.view.connectAnswers.push_back(ConnectChoice{0, 0});
    desk.window.OnCommand(ctl::kDownload);
    desk.window.SaveConfiguration();
    desk.view.connectAnswers.push_back(ConnectChoice{1, 0});  // no processor on COM2
    desk.window.OnCommand(ctl::kDownload);
    desk.window.SaveConfiguration();
    std::vector<std::string> offered;
    for (const Dialog& dialog : desk.view.fileDialogs) {
        if (dialog.forSaving) {
            offered.push_back(dialog.name);
        }
    }
    EXPECT_EQ(offered,
              (std::vector<std::string>{"", "site [1].cvx", "renamed.cvx", "Damson.cvx", ""}));
}

// A connect choice with its third field set makes Upload first ask where to save a backup. With no
// save answer queued that dialog is cancelled, and the processor records no upload.
TEST(FileDialogPlaces, TheBackupBeforeAnUploadHasItsOwnTitleAndOffersNoName) {
    Desk desk;
    desk.Load(Desk::Valid(desk.first, "local.cvx"));
    desk.view.connectAnswers.push_back(ConnectChoice{0, 0, true});
    desk.window.OnCommand(ctl::kUpload);  // its save dialog cancelled
    EXPECT_EQ(desk.LastDialog(),
              (Dialog{true, "Save the processor's configuration before uploading",
                      desk.first.Path(), ""}));
    EXPECT_EQ(desk.line.processor.LastUpload(), std::nullopt);

    // Saved, the backup moves the dialogs to its folder like any saved file.
    desk.view.connectAnswers.push_back(ConnectChoice{0, 0, true});
    desk.view.saveAnswers.push_back(desk.second.PathOf("before.cvx"));
    desk.window.OnCommand(ctl::kUpload);
    ASSERT_TRUE(std::filesystem::exists(desk.second.PathOf("before.cvx")));
    desk.window.OnCommand(ctl::kLoad);
    EXPECT_EQ(desk.LastDialog().folder, desk.second.Path());
}

}  // namespace
}  // namespace tessera::test
