// The dispatch table: buttons to commands, Exit and the About rule.

#include <gtest/gtest.h>

#include "FakeEditorView.h"
#include "app/logic/EditorWindow.h"
#include "common/Messages.h"

namespace tessera::test {
namespace {

TEST(Dispatch, EachButtonOpensItsOwnCommand) {
    FakeEditorView view;
    int linesMade = 0;
    // The factory counts the lines made, so the test can check that cancelled dialogs make none.
    EditorWindow window(view, [&linesMade] {
        ++linesMade;
        return NoLine();
    });
    window.OnInitDialog();

    // The user cancels every dialog: each button shows which command it reached.
    EXPECT_TRUE(window.OnCommand(ctl::kDownload));
    EXPECT_EQ(view.connectOpenings.size(), 1u);
    EXPECT_TRUE(window.OnCommand(ctl::kUpload));
    EXPECT_EQ(view.connectOpenings.size(), 2u);
    EXPECT_EQ(linesMade, 0) << "no line is made before the connect dialog is confirmed";
    EXPECT_TRUE(window.OnCommand(ctl::kImport));
    EXPECT_EQ(view.openTitles.size(), 1u);
    EXPECT_TRUE(view.messages.empty());
    // Cleared so that back() is the event from ImportExecute alone.
    view.events.clear();
    EXPECT_TRUE(window.OnCommand(ctl::kImportExecute));
    EXPECT_EQ(view.events.back(), "text " + std::to_string(ctl::kLocalSummary));
    EXPECT_EQ(view.connectOpenings.size(), 2u);
}

TEST(Dispatch, ExitEndsTheModalRunAndUnknownIdsAreNotHandled) {
    FakeEditorView view;
    EditorWindow window(view, NoLine);
    window.OnInitDialog();

    // Ids that are not commands report unhandled and do not end the modal run.
    for (const int id :
         {0, 1, ctl::kStatusLine, ctl::kCopyCheckBox[0], ctl::kDestinationField[0]}) {
        EXPECT_FALSE(window.OnCommand(id)) << id;
    }
    EXPECT_EQ(view.modalRunsEnded, 0);
    EXPECT_TRUE(window.OnCommand(ctl::kExit));
    EXPECT_EQ(view.modalRunsEnded, 1);
}

TEST(Dispatch, AboutOpensForEveryCommandIdWhoseLowFourBitsAreIgnored) {
    FakeEditorView view;
    EditorWindow window(view, NoLine);
    window.OnInitDialog();
    const struct {
        unsigned id;
        bool opens;
    } cases[] = {{16, true},  {17, true},      {31, true},      {0, false},      {15, false},
                 {32, false}, {0xF060, false}, {0xF010, false}, {0x10010, true}, {0xFFFF0, false}};
    int opened = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(window.OnSystemCommand(c.id), c.opens) << c.id;
        opened += c.opens ? 1 : 0;
        EXPECT_EQ(view.aboutShown, opened) << c.id;
    }
}

TEST(Dispatch, KeepALineLogIsAWindowMenuCommandThatTurnsTheSettingOver) {
    FakeEditorView view;
    view.keepLineLog = true;  // as the user left it last time
    EditorWindow window(view, NoLine, &view);
    window.OnInitDialog();
    EXPECT_EQ(view.lineLogEntry, "&Keep a line log");
    EXPECT_TRUE(view.lineLogEntryChecked);
    // Starting from true, each command turns the setting over, first to false and then back to
    // true, and the check mark follows.
    for (const bool kept : {false, true}) {
        EXPECT_TRUE(window.OnSystemCommand(ctl::kKeepLineLogCommand));
        EXPECT_EQ(view.keepLineLog, kept);
        EXPECT_EQ(view.lineLogEntryChecked, kept);
    }
    // A window with nowhere to keep logs offers no entry and takes no such command.
    FakeEditorView bare;
    // No log keeper is passed here.
    EditorWindow without(bare, NoLine);
    without.OnInitDialog();
    EXPECT_EQ(bare.lineLogEntry, "");
    EXPECT_FALSE(without.OnSystemCommand(ctl::kKeepLineLogCommand));
}

}  // namespace
}  // namespace tessera::test
