// Drives tessera.exe under Wine by window messages only, one case per run:
//   editor-driver TESSERA_EXE CASE [NAME=VALUE ...]
// Prints what it checked and ends with exit status 0 when the case passed.

#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/win32/WindowDriver.h"

namespace tessera::driver {
namespace {

// The editor window's caption; a loaded or saved file adds " - " and the file's bare name, and
// unsaved changes add " *" at the end.
constexpr const char* kCaption = "Corvane Configuration Editor V1.1";
// Every message box and the unsaved-changes question are found by this caption, matched as a
// prefix of the title.
constexpr const char* kAppName = "tessera";
constexpr const char* kConnectCaption = "Connect to Video Processor";
// kStatus and the two summaries belong to the editor window, kComPortList through kBackupCheck to
// the connect dialog, and the kProgress ids to the progress display; each is only looked up in its
// own dialog.
constexpr int kStatus = 1005;
constexpr int kLocalSummary = 1020;
constexpr int kImportedSummary = 1019;
constexpr int kComPortList = 1006;
constexpr int kBaud57600 = 1007;
constexpr int kBaud28800 = 1008;
constexpr int kBaud9600 = 1010;
constexpr int kBackupCheck = 1011;
constexpr int kProgressSteps = 1040;
constexpr int kProgressStatus = 1041;
constexpr int kProgressBlocksText = 1043;
constexpr int kProgressKeepConnected = 1044;
// Command id posted as WM_SYSCOMMAND to the editor window; each post toggles the line log, so
// DownloadUploadSave posts it once before its download and once after.
constexpr WPARAM kKeepLineLogCommand = 0x20;
// Index k pairs the copy box of imported output k with its destination field kDestinationField[k],
// side by side in kTemplate: 1038 with 1022 for output 0, 1039 with 1024 for output 1.
constexpr std::array kCopyCheckBox = {1038, 1039, 1025, 1027, 1029, 1031, 1033, 1035};
constexpr std::array kDestinationField = {1022, 1024, 1026, 1028, 1030, 1032, 1034, 1036};
// Status text once a configuration is in memory, whether from a file load or a download.
constexpr const char* kLoaded = "Status: configuration is loaded into memory.";

// Template 102 as the window is designed: id, text and rectangle in dialog units, written down
// apart from the resource script so that a slip in either shows.
struct Expected {
    int id;
    const char* text;  // nullptr: not a fixed text
    // Left, top, width and height in dialog units, kept in the fields named left, top, right and
    // bottom; CheckRectangles turns width and height into right and bottom before mapping.
    RECT units;
};
// StartState checks each entry's text and enabled state, and CheckRectangles checks its place; a
// control of the window not listed here goes unchecked.
const std::vector<Expected> kTemplate = {
    {1000, "&Load Configuration From File", {15, 75, 165, 14}},
    {1001, "&Save Configuration To File", {195, 75, 165, 14}},
    {1002, "&Download Configuration From Video Processor", {15, 105, 165, 14}},
    {1003, "&Upload and Save Configuration to Video Processor", {195, 105, 165, 14}},
    {1004, "&Import Output Configuration From File", {15, 135, 165, 14}},
    {2, "E&xit", {195, 135, 165, 14}},
    {1005, "Status: configuration is empty.", {15, 165, 345, 8}},
    {1019, "Imported Output Info: N/A", {15, 185, 165, 55}},
    {1020, "Current Local Output Info: N/A", {195, 185, 165, 55}},
    {1038, "Copy Imported Out 0 to Current Local Out", {15, 250, 150, 10}},
    {1025, "Copy Imported Out 2 to Current Local Out", {15, 270, 150, 10}},
    {1029, "Copy Imported Out 4 to Current Local Out", {15, 290, 150, 10}},
    {1033, "Copy Imported Out 6 to Current Local Out", {15, 310, 150, 10}},
    {1022, "0", {165, 250, 20, 14}},
    {1026, "0", {165, 270, 20, 14}},
    {1030, "0", {165, 290, 20, 14}},
    {1034, "0", {165, 310, 20, 14}},
    {1039, "Copy Imported Out 1 to Current Local Out", {195, 250, 150, 10}},
    {1027, "Copy Imported Out 3 to Current Local Out", {195, 270, 150, 10}},
    {1031, "Copy Imported Out 5 to Current Local Out", {195, 290, 150, 10}},
    {1035, "Copy Imported Out 7 to Current Local Out", {195, 310, 150, 10}},
    {1024, "0", {345, 250, 20, 14}},
    {1028, "0", {345, 270, 20, 14}},
    {1032, "0", {345, 290, 20, 14}},
    {1036, "0", {345, 310, 20, 14}},
    {1037, "Import &Execute", {150, 340, 75, 14}},
};
// Load, Download and Exit; every other listed control except the status line and the two summaries
// must be disabled at start.
constexpr std::array kEnabledAtStart = {1000, 1002, 2};

using Options = std::map<std::string, std::string>;

// One run's state: the editor's path, the NAME=VALUE options, and the count of passed checks that
// Run prints on success.
struct Case {
    std::string exe;
    Options options;
    int checks = 0;

    // Returns the value given for name; a case needing an option missing from the command line
    // fails here instead of running with an empty value.
    std::string Option(const std::string& name) const {
        const auto found = options.find(name);
        if (found == options.end()) {
            throw Failure("the case needs " + name + "=...");
        }
        return found->second;
    }
    // Every check passes through here: a false condition throws Failure with its description and
    // ends the case, while a true one adds to the check count.
    void Expect(bool holds, const std::string& what) {
        if (!holds) {
            throw Failure(what);
        }
        ++checks;
    }
    // Puts both strings in the message, e.g. the title: "a" where "b" was expected.
    void ExpectEqual(const std::string& actual, const std::string& expected,
                     const std::string& what) {
        Expect(actual == expected,
               what + ": \"" + actual + "\" where \"" + expected + "\" was expected");
    }
};

// Reads the whole file in binary mode, so carriage returns reach the caller and Lines must strip
// them before a comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(Wide(path).c_str(), std::ios::binary);
    if (!in) {
        throw Failure("cannot read " + path);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Line ends as the other side writes them, without the last one.
std::string Lines(std::string text) {
    // Drops every carriage return and then all trailing newlines, so "a\r\nb\r\n\r\n" becomes
    // "a\nb" whether it came from a file or from a control.
    std::string out;
    for (const char c : text) {
        if (c != '\r') {
            out += c;
        }
    }
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// Keeps what follows the last backslash or slash, so "dir\sub/name.ext" gives "name.ext", and a
// path with neither comes back whole.
std::string FileName(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Waits for this program's editor window, matching its caption as a prefix so that a title
// carrying a file name still matches.
HWND MainWindow(const Program& program) {
    return WaitFor([&] { return FindDialog(program.Id(), kCaption); }, "the editor window");
}

// Polls the status line until it reads exactly status; any other final text fails only once the
// wait runs out.
void WaitForStatus(HWND window, const std::string& status) {
    WaitUntil([&] { return ItemText(window, kStatus) == status; }, "the status \"" + status + "\"");
}

// True when the title ends in " *" and is longer than those two characters, which is how unsaved
// changes show.
bool TitleMarked(HWND window) {
    const std::string title = Text(window);
    return title.size() > 2 && title.compare(title.size() - 2, 2, " *") == 0;
}

// The rectangles of the running window's controls against the template's dialog units, mapped by
// a dialog made from the exe's own template 102 (so with the very font the window uses).
void CheckRectangles(Case& c, HWND window) {
    // Loads the executable as data only, without running its code, so its dialog template can be
    // built into a second, independent dialog.
    const HMODULE module = ::LoadLibraryExW(
        Wide(c.exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        throw Failure("cannot read the templates of " + c.exe);
    }
    // The dialog procedure returns FALSE for every message, so this measuring dialog does nothing
    // of its own and serves only MapDialogRect and its font.
    const HWND measure = ::CreateDialogParamW(
        module, MAKEINTRESOURCEW(102), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    if (measure == nullptr) {
        throw Failure("cannot make a dialog of template 102");
    }
    // Four horizontal and eight vertical dialog units are one base unit each, so after mapping,
    // unit.right and unit.bottom hold the base units in pixels that the printout reports.
    RECT unit{0, 0, 4, 8};
    ::MapDialogRect(measure, &unit);
    // The requested font name, the face GDI realizes and its metrics are only printed, to explain
    // a size mismatch; none of them is checked.
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(measure, WM_GETFONT, 0, 0));
    LOGFONTW face{};
    ::GetObjectW(font, sizeof(face), &face);
    const HDC dc = ::GetDC(measure);
    const HGDIOBJ old = ::SelectObject(dc, font);
    wchar_t realized[64] = {};
    ::GetTextFaceW(dc, 64, realized);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(measure, dc);
    std::printf("dialog font %s as %s (%s, average width %ld); base units %ld x %ld pixels\n",
                Utf8(face.lfFaceName).c_str(), Utf8(realized).c_str(),
                (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0 ? "TrueType" : "bitmap",
                metrics.tmAveCharWidth, unit.right, unit.bottom);
    // The template's client size in dialog units; the running window's client area may differ from
    // the mapped size by at most 2 pixels in each direction.
    RECT client{0, 0, 377, 382};
    ::MapDialogRect(measure, &client);
    RECT actualClient{};
    ::GetClientRect(window, &actualClient);
    c.Expect(std::abs(actualClient.right - client.right) <= 2 &&
                 std::abs(actualClient.bottom - client.bottom) <= 2,
             "the window's client area is " + std::to_string(actualClient.right) + " x " +
                 std::to_string(actualClient.bottom) + ", the template's 377 x 382 units make " +
                 std::to_string(client.right) + " x " + std::to_string(client.bottom));
    for (const Expected& control : kTemplate) {
        // Converts width and height into right and bottom before mapping, so {15, 75, 165, 14}
        // becomes {15, 75, 180, 89} in dialog units.
        RECT expected{control.units.left, control.units.top,
                      control.units.left + control.units.right,
                      control.units.top + control.units.bottom};
        ::MapDialogRect(measure, &expected);
        // GetWindowRect gives screen coordinates; mapping both corners into the window's client
        // coordinates makes them comparable with the template's, which are relative to the client
        // area.
        RECT actual{};
        ::GetWindowRect(::GetDlgItem(window, control.id), &actual);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&actual), 2);
        // Each of the four edges must lie within 2 pixels of its mapped counterpart.
        const bool within = std::abs(actual.left - expected.left) <= 2 &&
                            std::abs(actual.top - expected.top) <= 2 &&
                            std::abs(actual.right - expected.right) <= 2 &&
                            std::abs(actual.bottom - expected.bottom) <= 2;
        char where[200];
        std::snprintf(where, sizeof where, "control %d is at %ld,%ld-%ld,%ld, not %ld,%ld-%ld,%ld",
                      control.id, actual.left, actual.top, actual.right, actual.bottom,
                      expected.left, expected.top, expected.right, expected.bottom);
        c.Expect(within, where);
    }
    ::DestroyWindow(measure);
    ::FreeLibrary(module);
}

// Order matters here: texts and states are read before the layout is measured, and the About box
// must be closed again before Exit is pressed.
void StartState(Case& c) {
    Program program(c.exe, "");
    const HWND window = MainWindow(program);
    WaitForStatus(window, "Status: configuration is empty.");
    c.ExpectEqual(Text(window), kCaption, "the title");
    for (const Expected& control : kTemplate) {
        c.ExpectEqual(ItemText(window, control.id), control.text,
                      "the text of control " + std::to_string(control.id));
        // Only ids in kEnabledAtStart must be enabled, and the status line and both summaries pass
        // in any state; e.g. 1001 (Save) must be disabled while 1000 (Load) must be enabled.
        bool enabled = false;
        for (const int id : kEnabledAtStart) {
            enabled = enabled || id == control.id;
        }
        c.Expect(ItemEnabled(window, control.id) == enabled || control.id == kStatus ||
                     control.id == kLocalSummary || control.id == kImportedSummary,
                 "control " + std::to_string(control.id) +
                     (enabled ? " is disabled at start" : " is enabled at start"));
    }
    for (const int id : kCopyCheckBox) {
        c.Expect(!ItemChecked(window, id), "copy check box " + std::to_string(id) + " is checked");
    }
    CheckRectangles(c, window);
    // The window menu's About entry opens the About box, which closes back to the window.
    ::PostMessageW(window, WM_SYSCOMMAND, 0x10 | 0x7, 0);
    const HWND about =
        WaitFor([&] { return FindDialog(program.Id(), "About tessera"); }, "the About box");
    Press(about, IDOK);
    WaitUntil([&] { return !::IsWindow(about); }, "the About box to close");
    Press(window, 2);
    // Nothing is answered here, so a question appearing after Exit makes WaitForExit time out and
    // the case fail.
    c.Expect(program.WaitForExit() == 0, "Exit did not end the program with status 0");
}

// Checks the state after a file load: the status, the local summary against the file named by the
// summary option with line ends ignored, a title with the file's bare name, and Save (1001),
// Upload (1003) and Import (1004) enabled.
void CheckLoaded(Case& c, HWND window, const std::string& file) {
    WaitForStatus(window, kLoaded);
    c.ExpectEqual(Lines(ItemText(window, kLocalSummary)), Lines(ReadFile(c.Option("summary"))),
                  "the local summary");
    c.ExpectEqual(Text(window), std::string(kCaption) + " - " + FileName(file), "the title");
    for (const int id : {1001, 1003, 1004}) {
        c.Expect(ItemEnabled(window, id), "control " + std::to_string(id) + " stayed disabled");
    }
}

void StartFile(Case& c) {
    const std::string file = c.Option("file");
    // The path is quoted on the command line so that one containing spaces arrives as a single
    // argument.
    Program program(c.exe, "\"" + file + "\"");
    CheckLoaded(c, MainWindow(program), file);
}

void LoadThroughDialog(Case& c) {
    const std::string file = c.Option("file");
    Program program(c.exe, "");
    const HWND window = MainWindow(program);
    // Press posts the click, which leaves the driver free to answer the file dialog that Load
    // opens.
    Press(window, 1000);
    AnswerFileDialog(program.Id(), "Load Configuration From File", file);
    CheckLoaded(c, window, file);
}

// Loads `local` at start, imports `from` and runs Import Execute: the window then has changes.
HWND ImportAndExecute(Case& c, Program& program) {
    const HWND window = MainWindow(program);
    WaitForStatus(window, kLoaded);
    Press(window, 1004);
    AnswerFileDialog(program.Id(), "Import Output Configuration From File", c.Option("from"));
    // Waits until Import Execute (1037) is enabled, after the import's file dialog has closed,
    // before any copy box is touched.
    WaitUntil([&] { return ItemEnabled(window, 1037); }, "Import Execute to be enabled");
    // copy=K:D ticks the copy box of imported output K and types D into its destination field.
    if (const auto copy = c.options.find("copy"); copy != c.options.end()) {
        // copy=3:12 gives k = 3, ticks box 1027 and writes "12" into field 1028; the value's first
        // character is the output digit and everything from the third on is the destination.
        const std::size_t k = static_cast<std::size_t>(copy->second.at(0) - '0');
        c.Expect(ItemEnabled(window, kCopyCheckBox.at(k)), "the copy box asked for is disabled");
        Check(window, kCopyCheckBox.at(k), true);
        SetItemText(window, kDestinationField.at(k), copy->second.substr(2));
    }
    Press(window, 1037);
    // Import Execute reports through a message box captioned with kAppName, whose text must be
    // exactly "Import complete.".
    c.ExpectEqual(AnswerMessageBox(program.Id(), kAppName), "Import complete.",
                  "Import Execute's message");
    // The changes show only as the title's " *", and the callers rely on that mark.
    WaitUntil([&] { return TitleMarked(window); }, "the title's mark of unsaved changes");
    return window;
}

void ImportExecuteSave(Case& c) {
    Program program(c.exe, "\"" + c.Option("file") + "\"");
    const HWND window = ImportAndExecute(c, program);
    Press(window, 1001);
    // Save's file dialog must offer the loaded file's bare name before out is typed over it; once
    // saved, the mark goes and the title names out.
    c.ExpectEqual(AnswerFileDialog(program.Id(), "Save Configuration To File", c.Option("out")),
                  FileName(c.Option("file")), "the name Save offers after a load");
    WaitUntil([&] { return !TitleMarked(window); }, "the saved title without its mark");
    c.ExpectEqual(Text(window), std::string(kCaption) + " - " + FileName(c.Option("out")),
                  "the title after saving");
}

// The unsaved-changes question: its window, and the button with `id` pressed.
void AnswerSaveChanges(Case& c, const Program& program, HWND window, int id) {
    // The question is the first visible dialog of the process whose caption starts with kAppName,
    // with the editor window itself excluded.
    const HWND question = WaitFor([&] { return FindDialog(program.Id(), kAppName, window); },
                                  "the unsaved-changes question");
    const HWND button = ::GetDlgItem(question, id);
    // A missing button fails the case here, before a click is posted with a null control.
    c.Expect(button != nullptr, "the question has no button " + std::to_string(id));
    ::PostMessageW(question, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    // Waiting until the question is destroyed keeps a later AnswerSaveChanges from finding this
    // same window again.
    WaitUntil([&] { return !::IsWindow(question); }, "the question to close");
}

void ExitWithChanges(Case& c) {
    Program program(c.exe, "\"" + c.Option("file") + "\"");
    const HWND window = ImportAndExecute(c, program);
    Press(window, 2);
    AnswerSaveChanges(c, program, window, IDCANCEL);
    // Cancel must leave the process running, the window visible and the changes still marked; the
    // second Exit is then answered with Don't Save (IDNO).
    c.Expect(program.Running() && ::IsWindowVisible(window) && TitleMarked(window),
             "Cancel in the question did not keep the window and its changes");
    Press(window, 2);
    AnswerSaveChanges(c, program, window, IDNO);
    c.Expect(program.WaitForExit() == 0, "Don't Save did not end the program with status 0");
}

// The connect dialog as it opens (COM 1, 28800), then `port` and `speed` chosen and OK.
void Connect(Case& c, const Program& program, HWND window, int port, int speed, bool upload) {
    const HWND dialog = WaitFor([&] { return FindDialog(program.Id(), kConnectCaption, window); },
                                "the connect dialog");
    const HWND list = ::GetDlgItem(dialog, kComPortList);
    // The dialog must open with 16 ports listed, COM 1 selected (index 0) and 28800 ticked,
    // whatever the caller then picks.
    c.Expect(::SendMessageW(list, CB_GETCOUNT, 0, 0) == 16, "the COM port list has not 16 entries");
    c.Expect(::SendMessageW(list, CB_GETCURSEL, 0, 0) == 0, "the dialog did not open at COM 1");
    c.Expect(ItemChecked(dialog, kBaud28800), "the dialog did not open at 28800");
    // The backup check box must be visible for an upload and hidden for a download.
    c.Expect((::IsWindowVisible(::GetDlgItem(dialog, kBackupCheck)) != FALSE) == upload,
             "the backup check box is shown for a download or hidden for an upload");
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(port - 1), 0);
    // Ticks only the button whose id is speed and clears every other id in the range, so the 28800
    // default is cleared too.
    for (int id = kBaud57600; id <= kBaud9600; ++id) {
        Check(dialog, id, id == speed);
    }
    Press(dialog, IDOK);
}

// Downloads from the com option's port at speed and returns, unchecked, the text of the message
// box that ends the transfer.
std::string Download(Case& c, const Program& program, HWND window, int speed) {
    Press(window, 1002);
    Connect(c, program, window, std::stoi(c.Option("com")), speed, false);
    return AnswerMessageBox(program.Id(), kAppName);
}

// Beneath the message that ends a transfer that went through, the progress display has every
// step ticked, shows the status that follows the message, and its hint as plain text.
void ExpectDisplayGoneThrough(Case& c, const Program& program, HWND window, const char* title,
                              const std::string& status) {
    // Waits for the message that ends the transfer; only then must the progress display, found by
    // its title, still be open beneath it.
    WaitFor([&] { return FindDialog(program.Id(), kAppName, window); }, "the transfer's message");
    const HWND progress = FindDialog(program.Id(), title, window);
    c.Expect(progress != nullptr, "the progress display closed before its message was answered");
    // Counts each tick mark followed by a space in the steps text: exactly four, and no arrow mark
    // left, means every step is done.
    const std::string steps = ItemText(progress, kProgressSteps);
    const std::string tick = "\u2713 ";
    std::size_t ticked = 0;
    for (std::size_t at = steps.find(tick); at != std::string::npos;
         at = steps.find(tick, at + 1)) {
        ++ticked;
    }
    c.Expect(ticked == 4 && steps.find("\u25B6") == std::string::npos,
             "not every step is ticked: \"" + steps + "\"");
    c.ExpectEqual(ItemText(progress, kProgressStatus), status, "the display's status");
    c.Expect(::IsWindowEnabled(::GetDlgItem(progress, kProgressKeepConnected)) != FALSE,
             "the hint to keep the processor connected is disabled");
}

void DownloadUploadSave(Case& c) {
    Program program(c.exe, "");
    const HWND window = MainWindow(program);
    // The window menu's "Keep a line log", on for this download and off again after it.
    ::PostMessageW(window, WM_SYSCOMMAND, kKeepLineLogCommand, 0);
    Press(window, 1002);
    Connect(c, program, window, std::stoi(c.Option("com")), kBaud57600, false);
    ExpectDisplayGoneThrough(c, program, window, "Download Configuration From Video Processor",
                             "Status: Download is complete.");
    const std::string done = AnswerMessageBox(program.Id(), kAppName);
    // The message must begin with "Downloading configuration from " and name where the line log
    // was put.
    c.Expect(done.rfind("Downloading configuration from ", 0) == 0,
             "the download ended with \"" + done + "\"");
    c.Expect(done.find("The line log of this transfer is in ") != std::string::npos,
             "the download kept no line log: \"" + done + "\"");
    ::PostMessageW(window, WM_SYSCOMMAND, kKeepLineLogCommand, 0);
    WaitForStatus(window, kLoaded);
    Press(window, 1001);
    // After a download, Save offers this fixed name rather than the name of a loaded file.
    c.ExpectEqual(AnswerFileDialog(program.Id(), "Save Configuration To File", c.Option("out")),
                  "Damson.cvx", "the name Save offers after a download");
    // Waiting for the title to name out also ensures the save finished before Upload is pressed.
    WaitUntil(
        [&] { return Text(window) == std::string(kCaption) + " - " + FileName(c.Option("out")); },
        "the title naming the saved file");
    Press(window, 1003);
    // The upload opens the same connect dialog, this time with the backup check box shown.
    Connect(c, program, window, std::stoi(c.Option("com")), kBaud57600, true);
    ExpectDisplayGoneThrough(c, program, window, "Upload and Save Configuration to Video Processor",
                             "Status: Upload is complete.");
    const std::string uploaded = AnswerMessageBox(program.Id(), kAppName);
    c.Expect(uploaded.rfind("Uploading configuration to ", 0) == 0,
             "the upload ended with \"" + uploaded + "\"");
    // After the message, the status line must settle on the upload's completion.
    WaitForStatus(window, "Status: Upload is complete.");
}

void CancelDownload(Case& c) {
    Program program(c.exe, "");
    const HWND window = MainWindow(program);
    Press(window, 1002);
    // 9600 is the slowest of the three speeds, so blocks keep moving long enough to cancel between
    // them.
    Connect(c, program, window, std::stoi(c.Option("com")), kBaud9600, false);
    const HWND progress =
        WaitFor([&] { return FindDialog(program.Id(), "Download Configuration", window); },
                "the progress display");
    // Cancel once blocks are moving: the link is then ended with X between two blocks.
    WaitUntil([&] { return !ItemText(progress, kProgressBlocksText).empty(); }, "the first blocks");
    // While the transfer runs, the editor window must be disabled and so take no clicks.
    c.Expect(::IsWindowEnabled(window) == FALSE, "the window takes clicks during a transfer");
    // Sent, not posted: the display says it is stopping before the link has ended, at least the
    // X's pacing and the 100 ms pause after it.
    DWORD_PTR pressed = 0;
    ::SendMessageTimeoutW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(progress, IDCANCEL)),
                          SMTO_ABORTIFHUNG, 10000, &pressed);
    // SendMessageTimeoutW returns only after the Cancel handler has run, so the status read here
    // is the one that handler set.
    c.ExpectEqual(ItemText(progress, kProgressStatus), std::string("Stopping..."),
                  "the display's status after Cancel");
    // The message must start with "The transfer was cancelled", and no configuration may be kept,
    // so Save (1001) stays disabled.
    const std::string cancelled = AnswerMessageBox(program.Id(), kAppName);
    c.Expect(cancelled.rfind("The transfer was cancelled", 0) == 0,
             "Cancel ended with \"" + cancelled + "\"");
    c.Expect(!ItemEnabled(window, 1001), "Save is enabled after a cancelled download");
    // A second download in the same program must then go through at 57600 and load the
    // configuration.
    const std::string done = Download(c, program, window, kBaud57600);
    c.Expect(done.rfind("Downloading configuration from ", 0) == 0,
             "the second download ended with \"" + done + "\"");
    WaitForStatus(window, kLoaded);
}

// The session ends during a download: the progress display lets it, and answers its end only once
// the link has ended (the script reads the X in the simulator's trace).
void SessionEndsDuringDownload(Case& c) {
    Program program(c.exe, "");
    const HWND window = MainWindow(program);
    Press(window, 1002);
    Connect(c, program, window, std::stoi(c.Option("com")), kBaud9600, false);
    const HWND progress =
        WaitFor([&] { return FindDialog(program.Id(), "Download Configuration", window); },
                "the progress display");
    WaitUntil([&] { return !ItemText(progress, kProgressBlocksText).empty(); }, "the first blocks");
    DWORD_PTR mayEnd = 0;
    // WM_QUERYENDSESSION must be answered within 10 seconds with a nonzero result, meaning the
    // display lets the session end.
    c.Expect(::SendMessageTimeoutW(progress, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                   SMTO_ABORTIFHUNG, 10000, &mayEnd) != 0 &&
                 mayEnd != 0,
             "the progress display refused the session's end");
    // After this returns the case ends, and Program's destructor terminates the editor if it is
    // still running.
    DWORD_PTR ended = 0;
    // SMTO_NORMAL rather than SMTO_ABORTIFHUNG: a handler busy ending the link is waited for, up
    // to 30 seconds, instead of being judged hung.
    c.Expect(::SendMessageTimeoutW(progress, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                   30000, &ended) != 0,
             "WM_ENDSESSION did not return");
    // Windows ends the process here; Wine leaves that to the caller.
    std::printf("WM_ENDSESSION returned after the link ended\n");
}

// The session is about to end while the transaction waits on a message box: nobody is there to
// answer it, so the window dismisses it, and the link ends before WM_ENDSESSION returns.
void SessionEndsAtMessageBox(Case& c) {
    Program program(c.exe, "");
    const HWND window = MainWindow(program);
    Press(window, 1002);
    Connect(c, program, window, std::stoi(c.Option("com")), kBaud57600, false);
    const HWND progress =
        WaitFor([&] { return FindDialog(program.Id(), "Download Configuration", window); },
                "the progress display");
    // The case depends on the download reaching a message box captioned with kAppName before the
    // session is asked to end.
    const HWND box = WaitFor([&] { return FindDialog(program.Id(), kAppName, window); },
                             "the transaction's message box");
    DWORD_PTR mayEnd = 0;
    c.Expect(::SendMessageTimeoutW(progress, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                   SMTO_ABORTIFHUNG, 10000, &mayEnd) != 0 &&
                 mayEnd != 0,
             "the progress display refused the session's end");
    // WM_QUERYENDSESSION alone must make the window close that box, since nothing here presses it.
    WaitUntil([&] { return ::IsWindow(box) == FALSE; }, "the window to dismiss its message box");
    DWORD_PTR ended = 0;
    c.Expect(::SendMessageTimeoutW(progress, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                   30000, &ended) != 0,
             "WM_ENDSESSION did not return");
}

// A window the shell started for a file (opened by its file type): its title names the file, and
// Exit ends it.
void OpenedByFileType(Case& c) {
    // The window belongs to a process the driver did not start, so every process is searched for
    // the caption followed by the name option.
    const std::string title = std::string(kCaption) + " - " + c.Option("name");
    const HWND window =
        WaitFor([&] { return FindDialog(kAnyProcess, title); }, "a window titled " + title);
    c.ExpectEqual(Text(window), title, "the title");
    std::printf("the window's title: %s\n", Text(window).c_str());
    Press(window, 2);
    // Exit is posted, and the case passes once the window is destroyed; there is no exit status to
    // read.
    WaitUntil([&] { return ::IsWindow(window) == FALSE; }, "the window to close");
}

// For pictures, not a test: the progress display of a download, held a few seconds.
void ShowProgress(Case& c) {
    Program program(c.exe, "");
    const HWND window = MainWindow(program);
    Press(window, 1002);
    Connect(c, program, window, std::stoi(c.Option("com")), kBaud9600, false);
    const HWND progress =
        WaitFor([&] { return FindDialog(program.Id(), "Download Configuration", window); },
                "the progress display");
    WaitUntil([&] { return !ItemText(progress, kProgressBlocksText).empty(); }, "the first blocks");
    // "shown" is flushed at once so a caller reading the output knows when the display is up;
    // after the sleep, Program's destructor kills the editor.
    std::printf("shown\n");
    std::fflush(stdout);
    ::Sleep(4000);
}

// Usage errors and unknown case names return 2, a failed check 1 and a passed case 0.
int Run(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: editor-driver TESSERA_EXE CASE [NAME=VALUE ...]\n", stderr);
        return 2;
    }
    Case c;
    c.exe = Utf8(argv[1]);
    const std::string name = Utf8(argv[2]);
    // Splits each option at its first '='; one without '=' maps to an empty value and a repeated
    // name keeps its last value, e.g. com=3 sets com to "3".
    for (int i = 3; i < argc; ++i) {
        const std::string option = Utf8(argv[i]);
        const auto equals = option.find('=');
        c.options[option.substr(0, equals)] =
            equals == std::string::npos ? "" : option.substr(equals + 1);
    }
    const std::map<std::string, void (*)(Case&)> cases = {
        {"start-state", StartState},
        {"start-file", StartFile},
        {"load-dialog", LoadThroughDialog},
        {"import-execute-save", ImportExecuteSave},
        {"exit-with-changes", ExitWithChanges},
        {"download-upload", DownloadUploadSave},
        {"cancel-download", CancelDownload},
        {"session-ends-during-download", SessionEndsDuringDownload},
        {"session-ends-at-message-box", SessionEndsAtMessageBox},
        {"opened-by-file-type", OpenedByFileType},
        {"show-progress", ShowProgress},
    };
    const auto found = cases.find(name);
    if (found == cases.end()) {
        std::fprintf(stderr, "no case %s\n", name.c_str());
        return 2;
    }
    // Only Failure is caught and reported as FAIL; the PASS line gives the number of checks that
    // held.
    try {
        found->second(c);
    } catch (const Failure& failure) {
        std::printf("FAIL %s: %s\n", name.c_str(), failure.what());
        return 1;
    }
    std::printf("PASS %s (%d checks)\n", name.c_str(), c.checks);
    return 0;
}

}  // namespace
}  // namespace tessera::driver

// The wide entry point receives the arguments as UTF-16, which Run converts to UTF-8.
int wmain(int argc, wchar_t** argv) {
    return tessera::driver::Run(argc, argv);
}
