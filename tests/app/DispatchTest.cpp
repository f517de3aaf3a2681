// The dispatch table: buttons to commands, Exit, the About rule, and commands this build lacks.

#include <gtest/gtest.h>

#include "FakeEditorView.h"
#include "app/logic/EditorWindow.h"
#include "common/Messages.h"

namespace tessera::test {
namespace {

TEST(Dispatch, ButtonsReachTheCommandsThatArePluggedIn) {
    FakeEditorView view;
    std::vector<std::string> ran;
    EditorWindow* seen = nullptr;
    const auto record = [&](const char* name) {
        return [&, name](EditorWindow& w) {
            ran.emplace_back(name);
            seen = &w;
        };
    };
    EditorWindow window(
        view, {record("download"), record("upload"), record("import"), record("execute")});
    window.OnInitDialog();

    for (const int id : {ctl::kDownload, ctl::kUpload, ctl::kImport, ctl::kImportExecute}) {
        EXPECT_TRUE(window.OnCommand(id));
    }

    EXPECT_EQ(ran, (std::vector<std::string>{"download", "upload", "import", "execute"}));
    EXPECT_EQ(seen, &window);
    EXPECT_TRUE(view.messages.empty());
}

TEST(Dispatch, ACommandThisBuildLacksSaysSoAndChangesNothing) {
    FakeEditorView view;
    EditorWindow window(view, {});
    window.OnInitDialog();
    const auto before = view.controls;
    const struct {
        int id;
        const char* label;
    } buttons[] = {{ctl::kDownload, "Download Configuration From Video Processor"},
                   {ctl::kUpload, "Upload and Save Configuration to Video Processor"},
                   {ctl::kImport, "Import Output Configuration From File"},
                   {ctl::kImportExecute, "Import Execute"}};
    for (const auto& button : buttons) {
        view.messages.clear();
        EXPECT_TRUE(window.OnCommand(button.id));
        EXPECT_EQ(view.messages,
                  (std::vector<Message>{
                      {std::string(button.label) + " is not available in this build of tessera.",
                       MessageIcon::Stop}}));
    }
    EXPECT_EQ(view.controls, before);
    EXPECT_EQ(view.dialogsShown, 0);
}

TEST(Dispatch, ExitEndsTheModalRunAndUnknownIdsAreNotHandled) {
    FakeEditorView view;
    EditorWindow window(view, {});
    window.OnInitDialog();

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
    EditorWindow window(view, {});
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

}  // namespace
}  // namespace tessera::test
