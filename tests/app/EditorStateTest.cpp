// The window's control states: initialisation, SetLoadedState, ClearLoadedState, data exchange.

#include <gtest/gtest.h>

#include "FakeEditorView.h"
#include "app/logic/EditorWindow.h"
#include "common/Messages.h"

namespace tessera::test {
namespace {

// The twenty controls that the window-state operations switch.
std::vector<int> TwentyControls() {
    // Four buttons, then every copy check box and every destination field in output order; with
    // eight outputs that makes 4 + 8 + 8 = twenty ids.
    std::vector<int> ids = {ctl::kImport, ctl::kSave, ctl::kUpload, ctl::kImportExecute};
    ids.insert(ids.end(), ctl::kCopyCheckBox.begin(), ctl::kCopyCheckBox.end());
    ids.insert(ids.end(), ctl::kDestinationField.begin(), ctl::kDestinationField.end());
    return ids;
}

class EditorStateTest : public ::testing::Test {
  protected:
    // Every test starts from the state OnInitDialog leaves. The fields are built before this body
    // runs, and view is declared before window, so the window is handed a view that already
    // exists.
    EditorStateTest() { window.OnInitDialog(); }

    // What a finished import leaves: Import Execute, some boxes and fields enabled, marks, digits.
    // The user's digits taken by an Execute with nothing ticked, which copies nothing.
    void TakeDestinations(const std::array<std::uint32_t, ctl::kImportOutputs>& digits) {
        // Field k gets digits[k] as text. Execute then reads every field back, so the stored
        // destinations must equal digits, which the assertion checks before the test goes on.
        for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
            view.SetItemText(ctl::kDestinationField[k], std::to_string(digits[k]));
        }
        window.OnCommand(ctl::kImportExecute);
        ASSERT_EQ(window.DestinationOutputs(), digits);
    }

    void PretendImported() {
        // Index 3 holds 6 instead of 3, so any step that reset the destinations to the plain order
        // 0..7 would show.
        TakeDestinations({0, 1, 2, 6, 4, 5, 6, 7});
        // The flags, ticks and texts below are set on the fake view alone. They make controls
        // differ from their initial state, so the state operations must be seen to leave them as
        // they are.
        view.EnableControl(ctl::kImportExecute, true);
        view.EnableControl(ctl::kCopyCheckBox[0], true);
        view.SetCheck(ctl::kCopyCheckBox[0], true);
        view.SetCheck(ctl::kCopyCheckBox[5], true);
        view.EnableControl(ctl::kDestinationField[0], true);
        view.SetItemText(ctl::kDestinationField[3], "6");
        view.SetItemText(ctl::kImportedSummary, "Imported Output Info:\nsomething");
    }

    FakeEditorView view;
    EditorWindow window{view, {}};
};

TEST_F(EditorStateTest, InitialisationShowsAnEmptyConfiguration) {
    EXPECT_EQ(view[ctl::kStatusLine].text, "Status: configuration is empty.");
    EXPECT_EQ(view[ctl::kImportedSummary].text, "Imported Output Info: N/A");
    EXPECT_EQ(view[ctl::kLocalSummary].text, "Current Local Output Info: N/A");
    for (const int id : {ctl::kLoad, ctl::kDownload, ctl::kExit}) {
        EXPECT_TRUE(view[id].enabled) << id;
    }
    for (const int id : TwentyControls()) {
        EXPECT_FALSE(view[id].enabled) << id;
    }
    for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
        EXPECT_FALSE(view[ctl::kCopyCheckBox[k]].checked) << k;
        EXPECT_EQ(view[ctl::kDestinationField[k]].text, "0") << k;
        EXPECT_EQ(view[ctl::kDestinationField[k]].limit, 1) << k;
        EXPECT_EQ(window.DestinationOutputs()[k], 0u);
    }
    EXPECT_EQ(view.aboutEntry, "&About tessera...");
    EXPECT_EQ(view.iconShown, 1);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(EditorStateTest, SetLoadedStateEnablesImportSaveUploadAndNothingElse) {
    PretendImported();
    // A snapshot of every control. Only the status text and three enabled flags are expected to
    // change, so comparing the whole map also proves that Import Execute, the ticks and the
    // summary stayed.
    auto expected = view.controls;
    expected[ctl::kStatusLine].text = "Status: configuration is loaded into memory.";
    for (const int id : {ctl::kImport, ctl::kSave, ctl::kUpload}) {
        expected[id].enabled = true;
    }
    // Stored values are taken before the call and compared after it, so the state change must not
    // touch the window's data.
    const auto destinations = window.DestinationOutputs();
    const auto importImage = window.ImportData();

    window.SetLoadedState();

    EXPECT_EQ(view.controls, expected);
    EXPECT_EQ(window.DestinationOutputs(), destinations);
    EXPECT_EQ(window.ImportData(), importImage);
}

TEST_F(EditorStateTest, ClearLoadedStateDisablesTheTwentyAndKeepsTextsMarksAndValues) {
    // Runs first so the status already reads loaded; ClearLoadedState is then expected to leave
    // that text alone.
    window.SetLoadedState();
    PretendImported();
    view.SetItemText(ctl::kLocalSummary, "Local Output Info:\nsomething");
    auto expected = view.controls;
    // Only the enabled flags of the twenty are expected to differ from the snapshot; texts, ticks
    // and other controls must match it exactly.
    for (const int id : TwentyControls()) {
        expected[id].enabled = false;
    }
    const auto destinations = window.DestinationOutputs();
    const auto compact = window.CompactData();

    window.ClearLoadedState();

    EXPECT_EQ(view.controls, expected);
    EXPECT_EQ(view[ctl::kStatusLine].text, "Status: configuration is loaded into memory.");
    EXPECT_TRUE(view[ctl::kCopyCheckBox[5]].checked);
    EXPECT_EQ(window.DestinationOutputs(), destinations);
    EXPECT_EQ(window.CompactData(), compact);
}

TEST_F(EditorStateTest, DataExchangeWritesEveryDestinationAsOneDigit) {
    // Stores destinations 7..0, then empties every field, so only UpdateData can put the digits
    // back.
    TakeDestinations({7, 6, 5, 4, 3, 2, 1, 0});
    for (const int id : ctl::kDestinationField) {
        view.SetItemText(id, "");
    }
    // Drops whatever the Execute reported, so the check at the end sees only messages from
    // UpdateData.
    view.messages.clear();
    window.UpdateData();
    for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
        // Field k must show 7 - k; for example, field 2 shows "5".
        EXPECT_EQ(view[ctl::kDestinationField[k]].text, std::to_string(7 - k));
    }
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(EditorStateTest, SummariesReplaceTheirWholePanel) {
    // Zeroed except at the output-mode offset. The summary must start with the independent-mode
    // heading and outputs 0 and 1 at zero timing; rfind from position 0 works as a starts-with
    // test.
    CompactImage imported{};
    imported[kOutputModeOffset] = 0x80;
    window.ShowImportedSummary(imported);
    EXPECT_EQ(view[ctl::kImportedSummary].text.rfind("Imported Output Info:\nIndep. Output Mode\n"
                                                     "0 - 0 x 0 0.00\t1 - 0 x 0 0.00\t\n",
                                                     0),
              0u);
    // The window's local image reads as same output mode. The whole text, eight outputs two to a
    // line with no newline after the last, must replace the panel.
    window.RefreshLocalSummary();
    EXPECT_EQ(view[ctl::kLocalSummary].text,
              "Local Output Info:\nSame Output Mode (Copying to Out0)\n"
              "0 - 0 x 0 0.00\t1 - 0 x 0 0.00\t\n2 - 0 x 0 0.00\t3 - 0 x 0 0.00\t\n"
              "4 - 0 x 0 0.00\t5 - 0 x 0 0.00\t\n6 - 0 x 0 0.00\t7 - 0 x 0 0.00\t");
}

}  // namespace
}  // namespace tessera::test
