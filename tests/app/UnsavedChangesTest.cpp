// The title, the question before unsaved changes are lost on every way that could lose them,
// dropped files, and where the focus starts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeEditorView.h"
#include "TestFiles.h"
#include "app/logic/EditorWindow.h"
#include "common/Messages.h"
#include "image/ConfigFile.h"
#include "tests/import/ImportFixtures.h"

namespace tessera::test {
namespace {

using import_test::MakeImportCompact;
using import_test::MakeLocal;

// These are output-mode values passed to the import fixtures: the loaded file is built with
// kIndependent and the imported one with kSame.
constexpr std::uint8_t kSame = 0;
constexpr std::uint8_t kIndependent = 1;
// Every title check starts with this caption; a loaded file adds " - name" and unsaved changes add
// a further " *".
const std::string kCaption = "Corvane Configuration Editor V1.1";

// Copies any iterable image into a byte vector so it can be written to a file or compared with a
// file's contents.
template <typename Image>
std::vector<std::uint8_t> Bytes(const Image& image) {
    return {image.begin(), image.end()};
}

// A window with the build's own commands, a file loaded and imported from, as a user has it.
class Session {
  public:
    // Each open-dialog answer is queued before the command that asks for it. The checks at the end
    // ensure every test starts from a clean load and import, with no message shown.
    Session() {
        window.OnInitDialog();
        view.openAnswers.push_back(dir.Write("local.cvx", Bytes(MakeLocal(kIndependent).compact)));
        window.OnCommand(ctl::kLoad);
        // Imported same output mode: Import Execute copies imported output 0 onto field 0's.
        view.openAnswers.push_back(dir.Write("from.cvx", Bytes(MakeImportCompact(kSame))));
        window.OnCommand(ctl::kImport);
        EXPECT_TRUE(view.messages.empty());
        EXPECT_EQ(view.windowTitle, kCaption + " - local.cvx");
    }

    // Import Execute with destination field 0 holding `destination`.
    void Execute(const std::string& destination = "3") {
        // Messages are cleared afterwards so that later checks see only what followed the Execute.
        view.SetItemText(ctl::kDestinationField[0], destination);
        window.OnCommand(ctl::kImportExecute);
        view.messages.clear();
    }

    TempDir dir;
    FakeEditorView view;
    // window is declared after view because members are built in declaration order, so view exists
    // before the window is constructed with it.
    EditorWindow window{view, NoLine};
};

TEST(WindowTitle, NamesTheFileOrModelAndMarksUnsavedChanges) {
    FakeEditorView view;
    EditorWindow window(view, {});
    window.OnInitDialog();
    EXPECT_EQ(view.windowTitle, kCaption);

    Session s;
    EXPECT_EQ(s.view.windowTitle, kCaption + " - local.cvx");
    s.Execute("8");  // out of range: nothing copied, nothing to save
    EXPECT_EQ(s.view.windowTitle, kCaption + " - local.cvx");
    // The default destination "3" is in range, so something is copied and the title gains " *".
    s.Execute();
    EXPECT_EQ(s.view.windowTitle, kCaption + " - local.cvx *");

    // A refused file changes nothing, the title included.
    const std::string shortFile = s.dir.Write("short.cvx", std::vector<std::uint8_t>(100, 0));
    // Discard is queued because the window has unsaved changes, so Load asks first. The 100-byte
    // file is then refused, and both the title and its mark stay as they were.
    s.view.saveChangesAnswers.push_back(SaveChangesAnswer::Discard);
    s.view.openAnswers.push_back(shortFile);
    s.window.OnCommand(ctl::kLoad);
    EXPECT_EQ(s.view.messages, (std::vector<Message>{{msg::kFileInvalid, MessageIcon::Stop}}));
    EXPECT_EQ(s.view.windowTitle, kCaption + " - local.cvx *");

    // Saving names the file written and clears the mark.
    s.view.saveAnswers.push_back(s.dir.PathOf("saved [*].cvx"));
    s.window.OnCommand(ctl::kSave);
    EXPECT_EQ(s.view.windowTitle, kCaption + " - saved [*].cvx");
    EXPECT_FALSE(s.window.HasUnsavedChanges());

    // The extended sample loads under its own name; the path's folders are not shown.
    s.view.openAnswers.push_back(
        s.dir.Write("damson.cvx", ConfigFileBytes({Layout::Extended, kExtendedSize, true, true})));
    s.window.OnCommand(ctl::kLoad);
    EXPECT_EQ(s.view.windowTitle, kCaption + " - damson.cvx");
}

// Each way in that would lose the changes, and how to tell that it went ahead.
enum class Way { Exit, Load, Download, Drop };

struct WayCase {
    Way way;
    const char* name;
};

constexpr WayCase kWays[] = {
    {Way::Exit, "Exit"},
    {Way::Load, "Load"},
    {Way::Download, "Download"},
    {Way::Drop, "a dropped file"},
};

// Takes the way; Load's file dialog and Download's connect dialog are cancelled once they open.
void Take(Session& s, Way way) {
    // Exit, Load and Download are plain commands. Drop first writes a new compact file, so if the
    // way goes ahead the title changes to that file's name.
    switch (way) {
        case Way::Exit:
            s.window.OnCommand(ctl::kExit);
            break;
        case Way::Load:
            s.window.OnCommand(ctl::kLoad);
            break;
        case Way::Download:
            s.window.OnCommand(ctl::kDownload);
            break;
        case Way::Drop:
            s.window.OnDropFiles({s.dir.Write(
                "dropped.cvx", ConfigFileBytes({Layout::Compact, kCompactSize, true, false, 4}))});
            break;
    }
}

// Checks each way's visible sign of going ahead. openDialogsBefore matters for Load because
// Session's constructor has already opened two file dialogs.
bool WentAhead(const Session& s, Way way, std::size_t openDialogsBefore) {
    switch (way) {
        case Way::Exit:
            return s.view.modalRunsEnded == 1;
        case Way::Load:
            return s.view.openTitles.size() > openDialogsBefore;
        case Way::Download:
            return !s.view.connectOpenings.empty();
        case Way::Drop:
            return s.view.windowTitle == kCaption + " - dropped.cvx";
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

enum class Reply { Cancel, Discard, SaveWritten, SaveCancelled, SaveFailed };

struct ReplyCase {
    Reply reply;
    const char* name;
    bool goesAhead;
};

// goesAhead is true only when the changes are written or knowingly discarded; a cancelled or
// failed save keeps them and halts the way.
constexpr ReplyCase kReplies[] = {
    {Reply::Cancel, "Cancel", false},
    {Reply::Discard, "Discard", true},
    {Reply::SaveWritten, "Save, written", true},
    {Reply::SaveCancelled, "Save, its dialog cancelled", false},
    {Reply::SaveFailed, "Save, the write failed", false},
};

TEST(UnsavedChanges, EveryWayThatWouldLoseThemAsksFirstAndOnlyGoesOnWhenNothingIsLost) {
    for (const WayCase& way : kWays) {
        for (const ReplyCase& reply : kReplies) {
            SCOPED_TRACE(std::string(way.name) + ", answered " + reply.name);
            Session s;
            s.Execute();
            ASSERT_TRUE(s.window.HasUnsavedChanges());
            // This captures the data before the way is taken, so a refused way can be checked to
            // leave it untouched and a written save to hold exactly these bytes.
            const CompactImage changed = s.window.CompactData();
            const std::size_t openDialogs = s.view.openTitles.size();
            const std::string savedPath = s.dir.PathOf("saved.cvx");
            switch (reply.reply) {
                case Reply::Cancel:
                    s.view.saveChangesAnswers.push_back(SaveChangesAnswer::Cancel);
                    break;
                case Reply::Discard:
                    s.view.saveChangesAnswers.push_back(SaveChangesAnswer::Discard);
                    break;
                case Reply::SaveWritten:
                    s.view.saveChangesAnswers.push_back(SaveChangesAnswer::Save);
                    s.view.saveAnswers.push_back(savedPath);
                    break;
                case Reply::SaveCancelled:
                    s.view.saveChangesAnswers.push_back(SaveChangesAnswer::Save);
                    s.view.saveAnswers.push_back(std::nullopt);
                    break;
                case Reply::SaveFailed:
                    s.view.saveChangesAnswers.push_back(SaveChangesAnswer::Save);
                    // The folder does not exist, so the write fails; the single message expected
                    // below comes from that failure.
                    s.view.saveAnswers.push_back(s.dir.PathOf("no-such-folder/saved.cvx"));
                    break;
            }

            Take(s, way.way);

            // There is exactly one question per way, whatever the reply.
            EXPECT_EQ(s.view.saveChangesQuestions, std::vector<std::string>{msg::kUnsavedChanges});
            EXPECT_EQ(WentAhead(s, way.way, openDialogs), reply.goesAhead);
            if (reply.reply == Reply::SaveWritten) {
                EXPECT_EQ(ReadBytes(savedPath), Bytes(changed));
            }
            if (!reply.goesAhead) {
                EXPECT_EQ(s.window.CompactData(), changed);
                EXPECT_TRUE(s.window.HasUnsavedChanges());
                EXPECT_EQ(s.view.windowTitle, kCaption + " - local.cvx *");
            }
            const bool saveFailed = reply.reply == Reply::SaveFailed;
            // Only the failed save shows a message; every other reply shows none.
            EXPECT_EQ(s.view.messages.size(), saveFailed ? 1u : 0u);
        }
    }
}

// Neither state leaves unsaved changes: one is a fresh load, the other an Execute to out-of-range
// field "9". Every way must therefore proceed without asking.
TEST(UnsavedChanges, NothingAsksWhenThereIsNothingToLose) {
    const struct {
        const char* what;
        const char* destination;  // "": no Import Execute at all
    } states[] = {
        {"a file just loaded", ""},
        {"an Import Execute that copied nothing", "9"},
    };
    for (const auto& state : states) {
        for (const WayCase& way : kWays) {
            SCOPED_TRACE(std::string(state.what) + ", " + way.name);
            Session s;
            // An empty destination means no Execute is done at all.
            if (*state.destination != '\0') {
                s.Execute(state.destination);
            }
            const std::size_t openDialogs = s.view.openTitles.size();
            Take(s, way.way);
            EXPECT_TRUE(s.view.saveChangesQuestions.empty());
            EXPECT_TRUE(WentAhead(s, way.way, openDialogs));
        }
    }
}

TEST(UnsavedChanges, CommandsThatKeepTheConfigurationNeverAsk) {
    Session s;
    s.Execute();
    // No answers are queued, so Save's dialog is cancelled and the changes stay unsaved.
    for (const int id : {ctl::kSave, ctl::kUpload, ctl::kImport, ctl::kImportExecute}) {
        s.window.OnCommand(id);  // every dialog cancelled
    }
    EXPECT_TRUE(s.view.saveChangesQuestions.empty());
    EXPECT_TRUE(s.window.HasUnsavedChanges());
}

// What a refused drop must leave as it was.
struct Snapshot {
    std::map<int, ControlState> controls;
    CompactImage compact;
    std::string title;
    // The defaulted comparison checks the controls, the data and the title member by member.
    bool operator==(const Snapshot&) const = default;
};

TEST(DroppedFiles, OneFileLoadsAsLoadWouldAndAnythingElseIsRefused) {
    Session s;
    // Taken right after Session's setup; each refused drop below is compared against it.
    const Snapshot before{s.view.controls, s.window.CompactData(), s.view.windowTitle};
    const std::string good = s.dir.Write("good.cvx", ConfigFileBytes({}));
    const struct {
        const char* what;
        std::vector<std::string> paths;
    } refused[] = {
        {"nothing", {}},
        {"two files", {good, good}},
        {"an empty name", {""}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        // An empty list, two paths or an empty name is refused by AcceptsDrop, and OnDropFiles
        // then does nothing: no message and no change.
        EXPECT_FALSE(s.window.AcceptsDrop(r.paths));
        s.window.OnDropFiles(r.paths);
        EXPECT_TRUE(s.view.messages.empty());
        EXPECT_EQ((Snapshot{s.view.controls, s.window.CompactData(), s.view.windowTitle}), before);
    }

    // A file Load would refuse is refused with Load's own message, and changes nothing.
    const std::string bad =
        s.dir.Write("bad.cvx", ConfigFileBytes({Layout::Compact, kCompactSize, false}));
    const std::string missing = s.dir.PathOf("missing.cvx");
    const struct {
        std::string path;
        std::string message;
    } refusedByLoad[] = {
        {bad, msg::kChecksumIncorrect},
        {missing, "Cannot read the configuration file\n" + missing +
                      "\n\nNo such file or directory.\nThe configuration in memory was not "
                      "changed."},
    };
    for (const auto& r : refusedByLoad) {
        SCOPED_TRACE(r.path);
        s.view.messages.clear();
        // A single non-empty path is accepted as a drop; the refusal comes later from loading,
        // using Load's own message.
        EXPECT_TRUE(s.window.AcceptsDrop({r.path}));
        s.window.OnDropFiles({r.path});
        EXPECT_EQ(s.view.messages, (std::vector<Message>{{r.message, MessageIcon::Stop}}));
        EXPECT_EQ((Snapshot{s.view.controls, s.window.CompactData(), s.view.windowTitle}), before);
    }

    s.view.messages.clear();
    // The default file loads as sample image 1, and the title takes its name, with no mark.
    s.window.OnDropFiles({good});
    EXPECT_TRUE(s.view.messages.empty());
    EXPECT_EQ(s.window.CompactData(), MakeSampleCompactImage(1));
    EXPECT_EQ(s.view.windowTitle, kCaption + " - good.cvx");
}

TEST(DroppedFiles, AreRefusedWhileACommandHasItsDialogsOpen) {
    Session s;
    std::vector<bool> accepted;
    // The hook asks AcceptsDrop while Load's, then Save's, file dialog is open. Both times it must
    // be false, and it becomes true again once the dialogs have closed.
    s.view.whileFileDialogOpen = [&] { accepted.push_back(s.window.AcceptsDrop({"x.cvx"})); };
    s.window.OnCommand(ctl::kLoad);
    s.window.OnCommand(ctl::kSave);
    EXPECT_EQ(accepted, (std::vector<bool>{false, false}));
    EXPECT_TRUE(s.window.AcceptsDrop({"x.cvx"}));
}

TEST(Keyboard, TheFocusStartsOnLoad) {
    FakeEditorView view;
    EditorWindow window(view, {});
    window.OnInitDialog();
    // Focus is checked right after OnInitDialog, before any command runs.
    EXPECT_EQ(view.focused, ctl::kLoad);
}

}  // namespace
}  // namespace tessera::test
