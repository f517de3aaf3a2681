#pragma once
// A view that records what the window logic did to each control, with scripted dialog answers.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "FakeUiThread.h"
#include "MemorySettings.h"
#include "app/logic/EditorView.h"
#include "app/logic/TransferLine.h"

namespace tessera::test {

struct ControlState {
    bool enabled = true;
    bool checked = false;
    std::string text;
    int limit = -1;  // no limit
    bool operator==(const ControlState&) const = default;
};

struct Message {
    std::string text;
    MessageIcon icon;
    bool operator==(const Message&) const = default;
};

// So a failed comparison shows the texts, not bytes.
inline void PrintTo(const Message& message, std::ostream* out) {
    *out << (message.icon == MessageIcon::Stop ? "stop: \"" : "box: \"") << message.text << '"';
}

class FakeEditorView : public EditorView, public LineLogStore {
  public:
    // Every control of the template, enabled, unchecked and with the template's texts.
    FakeEditorView();

    void EnableControl(int id, bool enabled) override {
        At(id).enabled = enabled;
        Note("enable", id, enabled);
    }
    void SetCheck(int id, bool checked) override {
        At(id).checked = checked;
        Note("check", id, checked);
    }
    bool IsChecked(int id) const override { return controls.at(id).checked; }
    void SetItemText(int id, const std::string& text) override {
        At(id).text = text;
        events.push_back("text " + std::to_string(id));
    }
    std::string ItemText(int id) const override { return controls.at(id).text; }
    void LimitText(int id, int characters) override { At(id).limit = characters; }
    void FocusControl(int id) override {
        focused = id;
        events.push_back("focus " + std::to_string(id));
    }
    void SetWindowTitle(const std::string& text) override { windowTitle = text; }
    void InstallAboutEntry(const std::string& menuText) override { aboutEntry = menuText; }
    void ShowWindowIcon() override { ++iconShown; }
    void ShowAbout() override { ++aboutShown; }
    void EndModalRun() override { ++modalRunsEnded; }
    void BeginWaitCursor() override {
        ++waitDepth;
        ++waitCursorsShown;
    }
    void EndWaitCursor() override { --waitDepth; }
    std::optional<std::string> AskOpenFileName(const std::string& title,
                                               const std::string& folder) override {
        openTitles.push_back(title);
        fileDialogs.push_back({false, title, folder, {}});
        return Answer(openAnswers);
    }
    std::optional<std::string> AskSaveFileName(const std::string& title, const std::string& folder,
                                               const std::string& name) override {
        fileDialogs.push_back({true, title, folder, name});
        return Answer(saveAnswers);
    }
    SettingsStore& Settings() override { return *settings; }
    SaveChangesAnswer AskSaveChanges(const std::string& question) override {
        saveChangesQuestions.push_back(question);
        events.push_back("ask save changes");
        if (saveChangesAnswers.empty()) {
            return SaveChangesAnswer::Cancel;
        }
        const SaveChangesAnswer answer = saveChangesAnswers.front();
        saveChangesAnswers.pop_front();
        return answer;
    }
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        messages.push_back({text, icon});
        displayAtMessage.push_back(display);
        events.push_back("message " + text);
    }
    std::optional<ConnectChoice> AskConnection(const ConnectChoice& opening,
                                               bool offerBackup) override {
        connectOpenings.push_back(opening);
        backupOffered.push_back(offerBackup);
        if (connectAnswers.empty()) {
            return std::nullopt;
        }
        const auto answer = connectAnswers.front();
        connectAnswers.pop_front();
        return answer;
    }
    void InstallLineLogEntry(const std::string& menuText, bool checked) override {
        lineLogEntry = menuText;
        lineLogEntryChecked = checked;
    }
    void CheckLineLogEntry(bool checked) override { lineLogEntryChecked = checked; }
    void RunOnUiThread(const std::function<void()>& call) override { ui.Run(call); }
    std::unique_ptr<ProgressDisplay> MakeProgressDisplay(const std::string& title,
                                                         TransferSession& session) override {
        transactions.push_back({title, waitDepth});
        return std::make_unique<Progress>(*this, session);
    }

    const ControlState& operator[](int id) const { return controls.at(id); }

    std::map<int, ControlState> controls;
    std::vector<Message> messages;
    // What was done to the controls and shown, in order: "enable 1037 1", "check 1038 0",
    // "text 1020", "focus 1022", "message Import complete.".
    std::vector<std::string> events;
    // Each dialog takes the next answer; nothing queued means the user cancelled.
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    // Each question about unsaved changes takes the next answer; nothing queued means Cancel.
    std::deque<SaveChangesAnswer> saveChangesAnswers;
    std::vector<std::string> saveChangesQuestions;
    std::string windowTitle;
    // What the progress display shows while it is open.
    struct DisplayState {
        bool open = false;
        std::string steps;
        std::string status;
        std::pair<int, int> blocks;  // done, total; a total of 0 is busy
        bool cancelOffered = true;
    };
    DisplayState display;
    std::vector<DisplayState> displayAtMessage;  // beneath each of `messages`
    std::vector<std::string> stepLists;          // every step list the display showed
    std::vector<std::pair<int, int>> progress;   // done, total, as counted
    // Each connect dialog takes the next answer; nothing queued means the user cancelled.
    std::deque<std::optional<ConnectChoice>> connectAnswers;
    std::vector<ConnectChoice> connectOpenings;  // what each connect dialog opened at
    std::vector<bool> backupOffered;             // whether each offered the backup
    // The user's "Keep a line log"; the last log's text stays readable here.
    struct MemoryLineLog final : LineLogSink {
        MemoryLineLog(std::string& into, std::size_t room) : text(into), room_(room) {}
        void Append(std::string_view more) override {
            if (text.size() + more.size() > room_) {
                full_ = true;
                return;
            }
            text += more;
        }
        std::string WriteError() const override { return full_ ? "No space left on device" : ""; }
        std::string& text;

      private:
        std::size_t room_;
        bool full_ = false;
    };
    // The line logs a window given this view as its store keeps, in memory.
    bool Keep() const override { return keepLineLog; }
    void SetKeep(bool keep) override { keepLineLog = keep; }
    LineLogTarget Open(const std::string& what) override {
        lineLogsOpened.push_back(what);
        lineLogText.clear();
        return LineLogTarget{std::make_unique<MemoryLineLog>(lineLogText, lineLogRoom),
                             "/logs/line-" + what + ".log",
                             {}};
    }
    bool keepLineLog = false;
    std::string lineLogEntry;
    bool lineLogEntryChecked = false;
    std::size_t lineLogRoom = std::string::npos;  // how much the log's disk takes
    std::vector<std::string> lineLogsOpened;
    std::string lineLogText;  // of the last transfer
    struct TransactionRun {
        std::string title;
        int waitDepth = 0;  // wait cursors shown while it ran
    };
    std::vector<TransactionRun> transactions;
    int dialogsShown = 0;
    // Runs while each file dialog is open, as the user could act on the window behind it.
    std::function<void()> whileFileDialogOpen;
    std::vector<std::string> openTitles;  // of every open dialog shown
    // Every file dialog as it was asked for: save or open, title, folder, offered name.
    struct FileDialog {
        bool forSaving = false;
        std::string title;
        std::string folder;
        std::string name;
        bool operator==(const FileDialog&) const = default;
    };
    std::vector<FileDialog> fileDialogs;
    // The user's settings; views made over the same store share what they remember.
    std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();
    std::string aboutEntry;
    int iconShown = 0;
    int aboutShown = 0;
    int modalRunsEnded = 0;
    int waitDepth = 0;
    int waitCursorsShown = 0;
    int focused = 0;
    // Cancel is pressed when the status line shows this text during a transaction.
    std::string cancelAtStatus;
    // A signal or the session's end stops the transaction when the status shows this text.
    std::string stopFromOutsideAtStatus;
    FakeUiThread ui;  // the thread that made the view

  private:
    // The transfer's display: records the steps and blocks, and presses Cancel as told.
    class Progress final : public ProgressDisplay {
      public:
        Progress(FakeEditorView& view, TransferSession& session) : view_(view), session_(session) {
            view_.display = DisplayState{};
            view_.display.open = true;
        }
        void ShowSteps(const std::string& lines) override {
            view_.display.steps = lines;
            view_.stepLists.push_back(lines);
        }
        void ShowStatus(const std::string& line) override {
            view_.display.status = line;
            if (line == view_.cancelAtStatus) {
                session_.Cancel();  // the user presses Cancel as this status shows
            }
            if (line == view_.stopFromOutsideAtStatus) {
                session_.StopFromOutside();
            }
        }
        void ShowBlocks(int done, int total) override {
            view_.display.blocks = {done, total};
            if (total > 0) {
                view_.progress.emplace_back(done, total);
            }
        }
        void ShowStopping() override {
            view_.display.cancelOffered = false;
            view_.events.push_back("stopping");
        }
        void RunModal() override { view_.ui.ServeUntil(closed_); }
        void Close() override {
            closed_ = true;
            view_.display.open = false;
        }

      private:
        FakeEditorView& view_;
        TransferSession& session_;
        bool closed_ = false;
    };

    ControlState& At(int id) { return controls.at(id); }
    void Note(const char* what, int id, bool on) {
        events.push_back(std::string(what) + " " + std::to_string(id) + (on ? " 1" : " 0"));
    }
    std::optional<std::string> Answer(std::deque<std::optional<std::string>>& answers) {
        ++dialogsShown;
        if (whileFileDialogOpen) {
            whileFileDialogOpen();
        }
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

inline void PrintTo(const FakeEditorView::FileDialog& dialog, std::ostream* out) {
    *out << (dialog.forSaving ? "save \"" : "open \"") << dialog.title << "\" in \""
         << dialog.folder << "\" offering \"" << dialog.name << '"';
}

inline FakeEditorView::FakeEditorView() {
    for (const int id : {ctl::kLoad, ctl::kSave, ctl::kDownload, ctl::kUpload, ctl::kImport,
                         ctl::kExit, ctl::kImportExecute}) {
        controls[id] = {};
    }
    controls[ctl::kStatusLine].text = "Status:";
    controls[ctl::kImportedSummary].text = "Imported Output Info:";
    controls[ctl::kLocalSummary].text = "Local Output Info:";
    for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
        controls[ctl::kCopyCheckBox[k]] = {};
        controls[ctl::kDestinationField[k]] = {};
    }
}

// The line factory of a window that is never asked to transfer: it makes no line.
inline std::unique_ptr<TransferLine> NoLine() {
    return nullptr;
}

}  // namespace tessera::test
