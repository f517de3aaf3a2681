// The real editor window, offscreen: real buttons, real file dialogs and message boxes, real
// labels.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>

#include "ModalAnswers.h"
#include "PrivateXdgFolders.h"
#include "TestFiles.h"
#include "app/AboutDialog.h"
#include "app/ConnectDialog.h"
#include "app/EditorWindowDialog.h"
#include "app/QtSettings.h"
#include "app/StandardIcons.h"
#include "app/TransferProgressDialog.h"
#include "app/logic/SerialPortLine.h"
#include "app/logic/StartArguments.h"
#include "common/Bytes.h"
#include "common/Messages.h"
#include "image/Checksum.h"
#include "image/OutputRecord.h"
#include "image/OutputSummary.h"
#include "image/SampleImage.h"

namespace tessera::test {
namespace {

// One message box as a test saw it. The icon defaults to NoIcon, so a box that never opened
// compares as having none.
struct SeenMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Takes the message box's title, text and icon, then presses `button`.
std::function<void(QMessageBox*)> Note(SeenMessage& seen,
                                       QMessageBox::StandardButton button = QMessageBox::Ok) {
    // Captures seen by reference, so the SeenMessage must outlive the answer. Clicking the button
    // closes the box and lets the modal call that opened it return.
    return [&seen, button](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->icon()};
        box->button(button)->click();
    };
}

// The path is captured by value, so the answer can run after the caller's string is gone.
std::function<void(QFileDialog*)> Choose(const std::string& path) {
    return [path](QFileDialog* dialog) {
        // Typed into the name field, as a user would.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // On a missing field QVERIFY returns from this lambda only; the failure is recorded and
        // the dialog stays open.
        QVERIFY(name);
        name->setText(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it; it is public on QDialog
    };
}

std::function<void(QFileDialog*)> CancelDialog() {
    // Rejecting closes the dialog the way its Cancel button would, so the command that opened it
    // sees no file chosen.
    return [](QFileDialog* dialog) { dialog->reject(); };
}

// Notes every message box that opens while it lives and presses its OK, however many come.
class EveryMessage : public QObject {
  public:
    // Polls every 10 ms for the active modal widget. The timer only fires while an event loop
    // runs, which is inside the box's own modal loop during a click.
    EveryMessage() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // handled_ stops the same box from being noted twice while its queued click is still
            // pending. Being a QPointer, it turns null once that box is deleted, so a later box at
            // the same address is still noted.
            if (box == nullptr || box == handled_ || !box->isVisible()) {
                return;
            }
            handled_ = box;
            seen << SeenMessage{box->windowTitle(), box->text(), box->icon()};
            // The click is queued with the box as context: it runs from the box's own event loop,
            // and it is dropped if the box is destroyed first.
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        });
        timer_.start();
    }
    // Texts come in the order the boxes opened, so a test comparing the whole list also fails on
    // any extra or missing message.
    QStringList Texts() const {
        QStringList texts;
        for (const SeenMessage& message : seen) {
            texts << message.text;
        }
        return texts;
    }
    // Public so tests can read each message's icon and title as well as its text.
    QList<SeenMessage> seen;

  private:
    QTimer timer_;
    QPointer<QMessageBox> handled_;
};

// A configuration of the given output mode whose output `k` shows its own timing.
template <typename Image>
Image WithOutputTiming(Image image, Layout layout, std::uint8_t outputMode, std::size_t k,
                       std::uint16_t pixels, std::uint16_t lines, std::uint16_t hundredthsHz) {
    // The mode goes into the shared mode byte, and the same timing into output k of both arrays A
    // and B as 16-bit little-endian words. For example, 1920, 1080 and 6000 make the summary read
    // "1920 x 1080 60.00".
    image[kOutputModeOffset] = outputMode;
    const LayoutOffsets& at = OffsetsOf(layout);
    for (const std::size_t record : {at.outputA(k), at.outputB(k)}) {
        writeU16le(image, record + output_record::kActivePixels, pixels);
        writeU16le(image, record + output_record::kActiveLines, lines);
        writeU16le(image, record + output_record::kVerticalRate, hundredthsHz);
    }
    // Recomputed last so the changed image still passes the checksum test that Load applies.
    UpdateChecksum(image, layout);
    return image;
}

template <typename Image>
std::vector<std::uint8_t> Bytes(const Image& image) {
    // A byte copy of the whole image, in the form the temp-dir writes and file comparisons take.
    return {image.begin(), image.end()};
}

// One output record of an image, array A or B.
std::vector<std::uint8_t> Record(std::span<const std::uint8_t> image, Layout layout, bool arrayB,
                                 std::size_t k) {
    // kOutputRecordLength bytes starting at output k's offset in array A or array B of the given
    // layout; the casts make the iterator arithmetic signed.
    const LayoutOffsets& at = OffsetsOf(layout);
    const auto from =
        image.begin() + static_cast<std::ptrdiff_t>(arrayB ? at.outputB(k) : at.outputA(k));
    return {from, from + static_cast<std::ptrdiff_t>(kOutputRecordLength)};
}

// The window's buttons: label as the user reads it, and the key that Alt presses it with.
struct ButtonKey {
    // Control id as passed to Control.
    int id;
    const char* label;
    Qt::Key key;
};
// The window title while no file is loaded; tests expect " - name" and then " *" for unsaved
// changes to be added after it.
const QString kCaption = "Corvane Configuration Editor V1.1";

// Labels are compared after the '&' marks are removed, and the key must match the mnemonic in the
// button's text under Alt.
const ButtonKey kButtons[] = {
    {ctl::kLoad, "Load Configuration From File", Qt::Key_L},
    {ctl::kSave, "Save Configuration To File", Qt::Key_S},
    {ctl::kDownload, "Download Configuration From Video Processor", Qt::Key_D},
    {ctl::kUpload, "Upload and Save Configuration to Video Processor", Qt::Key_U},
    {ctl::kImport, "Import Output Configuration From File", Qt::Key_I},
    {ctl::kExit, "Exit", Qt::Key_X},
    {ctl::kImportExecute, "Import Execute", Qt::Key_E},
};

}  // namespace

class EditorWindowQtTest : public QObject {
    Q_OBJECT

    std::unique_ptr<gui::EditorWindowDialog> window_;
    // A new folder for each test's files, replaced in init.
    std::unique_ptr<TempDir> dir_;
    // Private XDG folders, taken once for the whole run, so settings land under their ConfigHome
    // and persist from one test to the next.
    PrivateXdgFolders xdg_;
    // The name of the style the application started with, read before KeepStandardIcons runs.
    QString baseStyle_;

    QWidget* Control(int id) { return window_->Control(id); }
    // Casts to QLabel, so it is only used with the status and summary ids.
    QString Text(int id) { return qobject_cast<QLabel*>(Control(id))->text(); }
    void Click(int id) {
        // A real left click at the button's centre, so the command runs through the button's own
        // clicked signal.
        QTest::mouseClick(qobject_cast<QPushButton*>(Control(id)), Qt::LeftButton);
    }

    // Clicks the button and answers the dialogs it opens; the click returns when the command ends.
    void ClickAnswering(int id, ModalAnswers& answers) {
        // Every dialog the command opens runs modally inside this click, so by the time it returns
        // the command has ended and the answers can be checked.
        Click(id);
        // All queued answers must have run and none may have recorded a failure.
        QVERIFY2(answers.Failures().isEmpty(), qPrintable(answers.Failures().join(", ")));
        QVERIFY(answers.AllAnswered());
    }

    void LoadFile(const std::string& path) {
        // Exactly one file dialog is expected; its answer types the path and accepts.
        ModalAnswers answers;
        answers.Then<QFileDialog>(Choose(path));
        ClickAnswering(ctl::kLoad, answers);
    }

    void ImportFile(const std::string& path) {
        ModalAnswers answers;
        // Before choosing, checks that the dialog opens files, is titled as the Import button,
        // adds "cvx" to bare names and offers *.cvx first.
        answers.Then<QFileDialog>([path](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), "Import Output Configuration From File");
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(dialog->defaultSuffix(), "cvx");
            QVERIFY(dialog->nameFilters().constFirst().contains("*.cvx"));
            Choose(path)(dialog);
        });
        ClickAnswering(ctl::kImport, answers);
    }

    QCheckBox* Box(std::size_t k) {
        return qobject_cast<QCheckBox*>(Control(ctl::kCopyCheckBox[k]));
    }
    QLineEdit* Field(std::size_t k) {
        return qobject_cast<QLineEdit*>(Control(ctl::kDestinationField[k]));
    }
    // Clicks into the field, selects what it holds and types over it.
    void TypeInto(std::size_t k, const char* text) {
        // The click focuses the field, Ctrl+A selects its text and Backspace removes it, so the
        // typed text replaces the old one. An empty text types nothing and leaves the field empty,
        // and the comparison proves every key was accepted.
        QLineEdit* field = Field(k);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QCOMPARE(field->text(), text);
    }

    // What the user sees: three label texts and the enabled flag of every button, box and field.
    // The default equality lets a test prove that a refused action changed nothing on screen.
    struct Shown {
        QString status, imported, local;
        std::map<int, bool> enabled;
        bool operator==(const Shown&) const = default;
    };
    Shown WhatIsShown() {
        Shown shown{
            Text(ctl::kStatusLine), Text(ctl::kImportedSummary), Text(ctl::kLocalSummary), {}};
        for (const int id : {ctl::kLoad, ctl::kSave, ctl::kDownload, ctl::kUpload, ctl::kImport,
                             ctl::kExit, ctl::kImportExecute}) {
            shown.enabled[id] = Control(id)->isEnabled();
        }
        for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
            shown.enabled[ctl::kCopyCheckBox[k]] = Control(ctl::kCopyCheckBox[k])->isEnabled();
            shown.enabled[ctl::kDestinationField[k]] =
                Control(ctl::kDestinationField[k])->isEnabled();
        }
        return shown;
    }

    // The title as the platform window holds it, after Qt has processed any [*] mark in the
    // widget's title.
    QString Title() { return window_->windowHandle()->title(); }

    // A file loaded, outputs imported and one copied by Import Execute: changes not yet saved.
    void MakeUnsavedChanges() {
        // Local output mode 1 with output 0 at 1920 x 1080 60.00 Hz.
        LoadFile(dir_->Write(
            "local.cvx", Bytes(WithOutputTiming(MakeSampleCompactImage(3), Layout::Compact, 1, 0,
                                                1920, 1080, 6000))));
        // The imported file is in mode 0, so only field 0 is open; typing 3 sends imported output
        // 0 to local output 3 when Execute runs.
        ImportFile(dir_->Write(
            "same.cvx", Bytes(WithOutputTiming(MakeSampleCompactImage(7), Layout::Compact, 0, 0,
                                               1600, 1200, 5994))));
        TypeInto(0, "3");
        EveryMessage messages;
        Click(ctl::kImportExecute);
        QCOMPARE(messages.Texts(), QStringList{"Import complete."});
        // A copied output marks the configuration changed, and the title gains " *" after the file
        // name.
        QCOMPARE(Title(), kCaption + " - local.cvx *");
    }

    // Checks the question about unsaved changes, then answers it with `button`.
    static std::function<void(QMessageBox*)> AnswerUnsaved(QMessageBox::StandardButton button) {
        // Checks the warning text and icon, that Save, Discard and Cancel are offered and that
        // Save is the default, then presses the given button.
        return [button](QMessageBox* box) {
            QCOMPARE(box->text(), msg::kUnsavedChanges);
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->standardButtons(),
                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Save));
            box->button(button)->click();
        };
    }

    // A drag of `mime` entering the window over `onto`, then, if it was taken, its drop.
    bool DragAndDrop(QWidget* onto, QMimeData* mime) {
        // A drag enter event is sent straight to the widget, with no real drag. If it is refused,
        // no drop follows, as a desktop would do.
        const QPoint at = onto->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        // The events only point at the mime data; the caller keeps ownership and must delete it.
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &drop);
        return drop.isAccepted();
    }
    static QMimeData* Files(const QStringList& paths) {
        // Returned unowned; callers wrap it in a unique_ptr.
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            // Each path becomes a file: URL, the form a file manager's drag carries.
            urls << QUrl::fromLocalFile(path);
        }
        mime->setUrls(urls);
        return mime;
    }

  private slots:
    void initTestCase() {
        // The private folders must be in place before anything reads or writes settings.
        QVERIFY(xdg_.Take());
        // The style the program runs with, as it sets it at start.
        baseStyle_ = QApplication::style()->name();
        gui::KeepStandardIcons();
    }

    void init() {
        // A fresh temp dir and window per test; assigning the new dir destroys the previous one.
        dir_ = std::make_unique<TempDir>();
        window_ = std::make_unique<gui::EditorWindowDialog>(SerialPortLines());
        window_->show();
        // Clicks, key presses and focus checks need a window the platform has exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Destroys the window after each test, so no modal or timer from it carries over.
    void cleanup() { window_.reset(); }

    void keepALineLogIsRememberedBetweenRuns() {
        // Checkable and unchecked at first; the settings are empty when the run begins.
        auto* lineLog = window_->findChild<QAction*>("lineLogAction");
        QVERIFY(lineLog && lineLog->isCheckable());
        QVERIFY(!lineLog->isChecked());  // a new user keeps none
        lineLog->trigger();
        QVERIFY(lineLog->isChecked());
        // The next window is made while the choice may still be on its way to the disk, before
        // this one is gone, and reads it all the same.
        window_ = std::make_unique<gui::EditorWindowDialog>(SerialPortLines());
        // The choice is written to tessera/tessera.conf under the private config home.
        QVERIFY(QFile::exists(xdg_.ConfigHome() + "/tessera/tessera.conf"));
        lineLog = window_->findChild<QAction*>("lineLogAction");
        QVERIFY(lineLog->isChecked());
        // Turned off again so tests later in the run start with no line log.
        lineLog->trigger();
        QVERIFY(!lineLog->isChecked());
    }

    // Values go to the disk on a thread of their own; what is read is always the last written,
    // through any settings object of the process, and that is what ends up on the disk.
    void settingsReadTheLastValueWrittenBeforeAndAfterItIsOnTheDisk() {
        // Two settings objects: a write through one must be read at once through the other.
        const char* key = "test/order";
        {
            gui::QtSettings writing;
            const gui::QtSettings reading;
            // The values return to A twice, so a reader handing back the first or a stale value
            // fails on the next check.
            for (const char* value : {"A", "B", "A", "C", "A"}) {
                writing.WriteString(key, value);
                QCOMPARE(reading.ReadString(key, "none"), value);
            }
            writing.WriteBool("test/flag", true);
            QVERIFY(reading.ReadBool("test/flag", false));
            writing.WriteBool("test/flag", false);
            QVERIFY(!reading.ReadBool("test/flag", true));
        }
        // The settings objects are gone by here; the file on disk must hold the last value of each
        // key.
        const QSettings disk(xdg_.ConfigHome() + "/tessera/tessera.conf", QSettings::IniFormat);
        QCOMPARE(disk.value(key).toString(), "A");
        QCOMPARE(disk.value("test/flag").toBool(), false);
        // A key never written returns the default that was passed.
        QCOMPARE(gui::QtSettings().ReadString("test/none", "fallback"), "fallback");
    }

    void fileDialogsOpenWhereTheLastFileCameFromAfterARestartToo() {
        // Canonical, since the temp path may go through symbolic links, while the dialog reports a
        // resolved folder.
        const QString folder = QDir(QString::fromStdString(dir_->Path())).canonicalPath();
        // The working folder differs, so a dialog that fell back to it would fail the checks
        // below.
        QVERIFY(QDir::currentPath() != folder);
        // Loading this file makes its folder the one the dialogs open in.
        LoadFile(dir_->Write("first.cvx", ConfigFileBytes({})));
        QString opened;
        QString offered;
        QString title;
        // Records the folder, offered name and title, then cancels so the command ends without a
        // change.
        const auto note = [&](QFileDialog* dialog) {
            opened = dialog->directory().canonicalPath();
            offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            title = dialog->windowTitle();
            dialog->reject();
        };
        {
            ModalAnswers answers;
            answers.Then<QFileDialog>(note);
            ClickAnswering(ctl::kLoad, answers);
            QCOMPARE(opened, folder);
            // Load offers no name, only the folder.
            QCOMPARE(offered, "");
            QCOMPARE(title, "Load Configuration From File");
        }
        {
            ModalAnswers answers;
            answers.Then<QFileDialog>([&](QFileDialog* dialog) {
                // Types by name alone: a PNG without a suffix is not opened to be told apart.
                const std::string png =
                    dir_->Write("rack", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
                // The dialog's icon provider must type the file from its name alone; a suffix-less
                // file is expected to read as "File", not by its content.
                QCOMPARE(dialog->iconProvider()->type(QFileInfo(QString::fromStdString(png))),
                         "File");
                note(dialog);
            });
            ClickAnswering(ctl::kSave, answers);
            QCOMPARE(opened, folder);
            // Save offers the name of the file that was loaded.
            QCOMPARE(offered, "first.cvx");
            QCOMPARE(title, "Save Configuration To File");
        }
        // A new window stands for a restart; the folder must come back from the settings.
        window_ = std::make_unique<gui::EditorWindowDialog>(SerialPortLines());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        {
            ModalAnswers answers;
            answers.Then<QFileDialog>(note);
            ClickAnswering(ctl::kLoad, answers);
            QCOMPARE(opened, folder);
        }
    }

    // A kept icon is read once and looks as the style's own: same pictures, and each direction of
    // the application its own arrows.
    void theStyleKeepsItsStandardIconsAsTheyLook() {
        QStyle* style = QApplication::style();
        const std::unique_ptr<QStyle> own(QStyleFactory::create(baseStyle_));
        QVERIFY(own != nullptr);
        for (const QStyle::StandardPixmap which :
             {QStyle::SP_DirIcon, QStyle::SP_FileDialogToParent, QStyle::SP_MessageBoxWarning}) {
            const QIcon kept = style->standardIcon(which);
            // A second request returns an icon with the same cache key: the icon is made once and
            // reused.
            QCOMPARE(style->standardIcon(which).cacheKey(), kept.cacheKey());
            for (const int size : {16, 32}) {
                // At 16 and 32 pixels the kept picture must equal that of a fresh instance of the
                // starting style.
                QCOMPARE(kept.pixmap(size).toImage(),
                         own->standardIcon(which).pixmap(size).toImage());
            }
        }
        const QImage back = style->standardIcon(QStyle::SP_ArrowBack).pixmap(16).toImage();
        // With the application right to left, the back arrow must become the style's forward
        // arrow.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const QImage backRightToLeft =
            style->standardIcon(QStyle::SP_ArrowBack).pixmap(16).toImage();
        // The direction is restored before the comparisons, so a failure does not leave later
        // tests right to left.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(backRightToLeft, own->standardIcon(QStyle::SP_ArrowForward).pixmap(16).toImage());
        QVERIFY(back != backRightToLeft);
    }

    void startsWithAnEmptyConfiguration() {
        QCOMPARE(Title(), kCaption);
        QCOMPARE(Text(ctl::kStatusLine), "Status: configuration is empty.");
        QCOMPARE(Text(ctl::kImportedSummary), "Imported Output Info: N/A");
        QCOMPARE(Text(ctl::kLocalSummary), "Current Local Output Info: N/A");
        for (const int id : {ctl::kLoad, ctl::kDownload, ctl::kExit}) {
            QVERIFY2(Control(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        // Without a configuration, only Load, Download and Exit may be pressed.
        for (const int id : {ctl::kSave, ctl::kUpload, ctl::kImport, ctl::kImportExecute}) {
            QVERIFY2(!Control(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
            auto* box = qobject_cast<QCheckBox*>(Control(ctl::kCopyCheckBox[k]));
            auto* field = qobject_cast<QLineEdit*>(Control(ctl::kDestinationField[k]));
            QVERIFY(box && field);
            // Each box names its own output number, for example "Copy Imported Out 3 to Current
            // Local Out".
            QCOMPARE(box->text(), QString("Copy Imported Out %1 to Current Local Out").arg(k));
            QVERIFY(!box->isEnabled() && !box->isChecked());
            QVERIFY(!field->isEnabled());
            QCOMPARE(field->text(), "0");
            // A max length of 1 keeps each destination to a single character.
            QCOMPARE(field->maxLength(), 1);
        }
        for (const auto& [id, label, key] : kButtons) {
            auto* button = qobject_cast<QPushButton*>(Control(id));
            QVERIFY(button);
            // The '&' is removed before comparing, and the mnemonic taken from the same text must
            // be Alt plus the listed key.
            QCOMPARE(QString(button->text()).remove('&'), label);
            QCOMPARE(QKeySequence::mnemonic(button->text()), QKeySequence(Qt::ALT | key));
        }
        // The banner is found by object name and must carry a picture.
        auto* banner = window_->findChild<QLabel*>("banner");
        QVERIFY(banner && !banner->pixmap().isNull());
        QVERIFY(!window_->windowIcon().isNull());
    }

    void theWidestSummariesFitWithoutResizingTheWindow() {
        // Lays the window out first, so the size taken is the final one before the texts change.
        window_->layout()->activate();
        const QSize before = window_->size();
        CompactImage widest;
        widest.fill(0xFF);  // every output 2047 x 2047 at 655.35 Hz
        // The imported panel goes through the window's logic; the local panel is set straight from
        // a summary of the same image, since no local file is loaded.
        window_->logic().ShowImportedSummary(widest);
        window_->SetItemText(ctl::kLocalSummary, BuildOutputSummary(widest, SummaryKind::Local));
        QVERIFY(Text(ctl::kLocalSummary).contains("7 - 2047 x 2047 655.35\t"));
        window_->layout()->activate();
        // The window must keep its size, and each summary's size hint must fit the label it has,
        // so no text is clipped.
        QCOMPARE(window_->size(), before);
        for (const int id : {ctl::kLocalSummary, ctl::kImportedSummary}) {
            auto* label = qobject_cast<QLabel*>(Control(id));
            QVERIFY(label->sizeHint().width() <= label->width());
            QVERIFY(label->sizeHint().height() <= label->height());
        }
    }

    void destinationFieldsTakeOneDigitOnly() {
        auto* field = qobject_cast<QLineEdit*>(Control(ctl::kDestinationField[3]));
        // A disabled field takes no keys, so the field is enabled for typing.
        window_->EnableControl(ctl::kDestinationField[3], true);
        field->clear();
        // Of "x-7 35" only the 7 is kept: other characters are refused, and after one digit the
        // max length stops the rest.
        QTest::keyClicks(field, "x-7 35");
        QCOMPARE(field->text(), "7");
        field->clear();
        QTest::keyClicks(field, "a");
        QCOMPARE(field->text(), "");
    }

    void loadsAndSavesBothLayoutsByteForByte() {
        for (const Layout layout : {Layout::Compact, Layout::Extended}) {
            const bool extended = layout == Layout::Extended;
            // The struct's fields pick the layout, size and content; each layout's bytes are
            // written and loaded in turn.
            const auto bytes = ConfigFileBytes({layout, ImageSize(layout), true, extended, 3});
            const std::string in = dir_->Write(extended ? "x.cvx" : "c.cvx", bytes);
            LoadFile(in);
            QCOMPARE(Text(ctl::kStatusLine), "Status: configuration is loaded into memory.");
            QCOMPARE(Text(ctl::kLocalSummary),
                     QString::fromStdString(
                         BuildOutputSummary(window_->logic().CompactData(), SummaryKind::Local)));
            QVERIFY(Text(ctl::kLocalSummary).contains("0 - 1920 x 1080 60.00\t"));
            QCOMPARE(Text(ctl::kImportedSummary), "Imported Output Info: N/A");
            for (const int id : {ctl::kSave, ctl::kUpload, ctl::kImport}) {
                QVERIFY(Control(id)->isEnabled());
            }
            // Import Execute stays off until an import has taken place.
            QVERIFY(!Control(ctl::kImportExecute)->isEnabled());

            const std::string out = dir_->PathOf(extended ? "x-saved.cvx" : "c-saved.cvx");
            ModalAnswers answers;
            answers.Then<QFileDialog>(Choose(out));
            ClickAnswering(ctl::kSave, answers);
            // The saved file must be the very bytes that were loaded, for both layouts.
            QCOMPARE(ReadBytes(out), bytes);
        }
    }

    void saveAddsTheCvxSuffixAndAsksBeforeReplacing() {
        LoadFile(dir_->Write("in.cvx", ConfigFileBytes({})));
        {
            ModalAnswers answers;
            answers.Then<QFileDialog>([this](QFileDialog* dialog) {
                QCOMPARE(dialog->defaultSuffix(), "cvx");
                QVERIFY(dialog->nameFilters().constFirst().contains("*.cvx"));
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                // Given "named" with no suffix, the dialog adds .cvx, and a compact file of
                // kCompactSize bytes is written.
                Choose(dir_->PathOf("named"))(dialog);
            });
            ClickAnswering(ctl::kSave, answers);
            QCOMPARE(ReadBytes(dir_->PathOf("named.cvx")).size(), kCompactSize);
        }
        // 20000 bytes of 0xEE, so any write over the file would show.
        const std::vector<std::uint8_t> old(20000, 0xEE);
        const std::string existing = dir_->Write("existing.cvx", old);
        {
            SeenMessage prompt;
            ModalAnswers answers;
            // Answering No to the replace question opens the file dialog again, which is
            // cancelled, and the old bytes stay.
            answers.Then<QFileDialog>(Choose(existing))
                .Then<QMessageBox>(Note(prompt, QMessageBox::No))
                .Then<QFileDialog>(CancelDialog());
            ClickAnswering(ctl::kSave, answers);
            QVERIFY(prompt.text.contains("existing.cvx"));
            QCOMPARE(ReadBytes(existing), old);
        }
        {
            SeenMessage prompt;
            ModalAnswers answers;
            // Answering Yes replaces the file with the loaded configuration.
            answers.Then<QFileDialog>(Choose(existing))
                .Then<QMessageBox>(Note(prompt, QMessageBox::Yes));
            ClickAnswering(ctl::kSave, answers);
            QCOMPARE(ReadBytes(existing), ConfigFileBytes({}));
        }
    }

    void refusedFilesChangeNothing() {
        // An extended file is loaded first, so a refused load must leave both screen and data as
        // they are.
        LoadFile(dir_->Write("good.cvx", ConfigFileBytes({Layout::Extended, kExtendedSize})));
        const Shown before = WhatIsShown();
        const auto compact = window_->logic().CompactData();

        // A socket is there for the dialog, but it is no file to read.
        const std::string socketPath = dir_->PathOf("socket.cvx");
        // A bound Unix socket puts a non-regular entry at the path, which the dialog can choose
        // but Load cannot read.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path was zeroed by the braces, and copying at most its size less one keeps the
        // closing zero.
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

        // A file of 10375 zero bytes, a file with a wrong checksum, and the socket, each with the
        // exact message it must produce.
        const std::pair<std::string, QString> cases[] = {
            {dir_->Write("short.cvx", std::vector<std::uint8_t>(10375, 0)),
             "Configuration file is invalid!"},
            {dir_->Write("bad.cvx", ConfigFileBytes({Layout::Compact, kCompactSize, false})),
             "Configuration checksum incorrect, possibly corrupted!"},
            {socketPath,
             QString::fromStdString("Cannot read the configuration file\n" + socketPath +
                                    "\n\nNot a regular file (a socket).\nThe "
                                    "configuration in memory was not changed.")},
        };
        for (const auto& [path, expected] : cases) {
            SeenMessage seen;
            ModalAnswers answers;
            answers.Then<QFileDialog>(Choose(path)).Then<QMessageBox>(Note(seen));
            ClickAnswering(ctl::kLoad, answers);
            // Every refusal uses the application name as title and the critical icon.
            QCOMPARE(seen.title, "tessera");
            QCOMPARE(seen.icon, QMessageBox::Critical);
            QCOMPARE(seen.text, expected);
            // Both the shown state and the data must match those taken before the refused load.
            QVERIFY(WhatIsShown() == before);
            QVERIFY(window_->logic().CompactData() == compact);
        }
        ::close(fd);
    }

    void aSaveThatFailsNamesTheFileAndTheReason() {
        LoadFile(dir_->Write("in.cvx", ConfigFileBytes({})));
        const Shown before = WhatIsShown();
        // Nobody, root included, can create files in /proc.
        SeenMessage seen;
        ModalAnswers answers;
        // The save must fail, because no file can be created under /proc.
        answers.Then<QFileDialog>(Choose("/proc/tessera-test.cvx")).Then<QMessageBox>(Note(seen));
        ClickAnswering(ctl::kSave, answers);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        // The message must begin with the cause line and the full path, whatever reason the system
        // gives after them.
        QVERIFY2(seen.text.startsWith("Cannot save the configuration to\n/proc/tessera-test.cvx\n"),
                 qPrintable(seen.text));
        // A failed save changes nothing on screen.
        QVERIFY(WhatIsShown() == before);
    }

    void enterNeverEndsTheProgram() {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        auto* field = qobject_cast<QLineEdit*>(Control(ctl::kDestinationField[0]));
        // The field and box are enabled so that they can take focus.
        window_->EnableControl(ctl::kDestinationField[0], true);
        window_->EnableControl(ctl::kCopyCheckBox[0], true);
        // Enter must not press a button either: any dialog it opens is noted and closed.
        QStringList opened;
        ModalAnswers watch;
        // Any dialog that opens is recorded and rejected; an empty list at the end proves that
        // Enter opened none.
        watch.Then<QDialog>([&opened](QDialog* dialog) {
            opened << dialog->windowTitle();
            dialog->reject();
        });
        // Focus passes the Exit button first: it must not stay the button that Enter presses.
        for (QWidget* target : {Control(ctl::kExit), static_cast<QWidget*>(field),
                                Control(ctl::kExit), Control(ctl::kCopyCheckBox[0])}) {
            target->setFocus();
            QTRY_VERIFY(target->hasFocus());
            // Both Return and the keypad Enter are sent to each target; the window must still be
            // shown after each.
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Enter);
            QVERIFY(window_->isVisible());
        }
        QCOMPARE(opened, QStringList{});
        // Even a direct accept must leave the window open.
        window_->accept();
        QVERIFY(window_->isVisible());
        // The status still reads empty, so Enter loaded nothing.
        QCOMPARE(Text(ctl::kStatusLine), "Status: configuration is empty.");
    }

    void exitEscapeAndClosingEndTheWindow() {
        Click(ctl::kExit);
        QVERIFY(!window_->isVisible());
        // Exit closes the dialog with the Rejected result.
        QCOMPARE(window_->result(), int(QDialog::Rejected));

        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Escape also hides the window when there is nothing unsaved.
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QVERIFY(!window_->isVisible());

        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // close returns true: with no unsaved changes there is no question and the window goes.
        QVERIFY(window_->close());
        QVERIFY(!window_->isVisible());
    }

    void aboutBoxFromTheShortcutAndTheContextMenu() {
        // Checks the About dialog's title, its non-empty label texts in order and its default OK
        // button, then closes it with OK.
        const auto checkAbout = [](QDialog* about) {
            QCOMPARE(about->windowTitle(), "About tessera");
            QStringList texts;
            for (QLabel* label : about->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    texts << label->text();
                }
            }
            QCOMPARE(texts, (QStringList{"Corvane Configuration Editor Version 1.1",
                                         "Supports Alder,Birch,Damson and Cedar",
                                         "tessera for Linux, Qt 6 edition"}));
            auto* ok = about->findChild<QPushButton*>("okButton");
            QVERIFY(ok && ok->isDefault());
            ok->click();
        };
        {
            bool shown = false;
            ModalAnswers answers;
            answers.Then<gui::AboutDialog>([&](gui::AboutDialog* about) {
                checkAbout(about);
                shown = true;
            });
            // F1 opens the About dialog modally inside this key press, so the answer has run when
            // the call returns.
            QTest::keyClick(window_.get(), Qt::Key_F1);
            QVERIFY(answers.Failures().isEmpty());
            QVERIFY(shown);
        }
        {
            QStringList menuTexts;
            bool shown = false;
            ModalAnswers answers;
            answers
                .Add([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                     [&](QWidget* popup) {
                         auto* menu = static_cast<QMenu*>(popup);
                         for (QAction* action : menu->actions()) {
                             menuTexts << action->text();
                         }
                         // The first action is made active and Return triggers it; it opens About,
                         // which the next answer handles.
                         menu->setActiveAction(menu->actions().constFirst());
                         QTest::keyClick(menu, Qt::Key_Return);
                     })
                .Then<gui::AboutDialog>([&](gui::AboutDialog* about) {
                    checkAbout(about);
                    shown = true;
                });
            QWidget* status = Control(ctl::kStatusLine);
            // A mouse context menu event at (5, 5) on the status line, sent directly to the label.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    status->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(status, &event);
            // The menu and the box open after the event returns, so their answers are waited for
            // with a long timeout.
            QTRY_VERIFY_WITH_TIMEOUT(answers.AllAnswered(), 30000);
            QVERIFY(answers.Failures().isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(shown, 30000);
            // The menu holds About first and the line log choice second.
            QCOMPARE(menuTexts, (QStringList{"&About tessera...", "&Keep a line log"}));
        }
        // Opening About must leave the configuration state unchanged.
        QCOMPARE(Text(ctl::kStatusLine), "Status: configuration is empty.");
        QVERIFY(window_->isVisible());
    }

    void importAndExecuteEndToEnd() {
        const CompactImage local =
            WithOutputTiming(MakeSampleCompactImage(3), Layout::Compact, 1, 0, 1920, 1080, 6000);
        const auto localBytes = Bytes(local);
        LoadFile(dir_->Write("local.cvx", localBytes));
        // An extended file whose outputs 2 and 6 say whose they are.
        ExtendedImage imported = MakeSampleExtendedImage(7);
        // Two outputs get timings of their own in both arrays: 2 at 1600 x 1200 59.94, and 6 at
        // 1280 x 960 85.00.
        imported = WithOutputTiming(imported, Layout::Extended, 1, 2, 1600, 1200, 5994);
        imported = WithOutputTiming(imported, Layout::Extended, 1, 6, 1280, 960, 8500);
        // The marker is ORed into the first byte after the checksum was updated.
        imported[0] = static_cast<std::uint8_t>(imported[0] | kExtendedMarker);
        // Kept to prove that the import alone leaves the local panel as it was.
        const std::string localSummary = Text(ctl::kLocalSummary).toStdString();

        ImportFile(dir_->Write("other.cvx", Bytes(imported)));

        QVERIFY(
            Text(ctl::kImportedSummary).startsWith("Imported Output Info:\nIndep. Output Mode\n"));
        QVERIFY(Text(ctl::kImportedSummary).contains("2 - 1600 x 1200 59.94\t"));
        QVERIFY(Control(ctl::kImportExecute)->isEnabled());
        // After an import every box is open and unticked, and field k holds k, so an Execute with
        // boxes ticked copies each output onto the same number unless a field is changed.
        for (std::size_t k = 0; k < ctl::kImportOutputs; ++k) {
            QVERIFY(Box(k)->isEnabled() && !Box(k)->isChecked());
            QVERIFY(Field(k)->isEnabled());
            QCOMPARE(Field(k)->text(), QString::number(k));
        }
        QCOMPARE(Text(ctl::kLocalSummary).toStdString(), localSummary);

        // Imported output 2 onto local output 5; imported output 6 onto local output 6 as set up.
        QTest::mouseClick(Box(2), Qt::LeftButton);
        TypeInto(2, "5");
        QTest::mouseClick(Box(6), Qt::LeftButton);
        QVERIFY(Box(2)->isChecked() && Box(6)->isChecked());
        {
            EveryMessage messages;
            Click(ctl::kImportExecute);
            // Exactly one message, a plain one with no icon, titled with the application name.
            QCOMPARE(messages.Texts(), QStringList{"Import complete."});
            QCOMPARE(messages.seen.constFirst().icon, QMessageBox::NoIcon);
            QCOMPARE(messages.seen.constFirst().title, "tessera");
        }
        QVERIFY(Text(ctl::kLocalSummary).contains("5 - 1600 x 1200 59.94\t"));
        QVERIFY(Text(ctl::kLocalSummary).contains("6 - 1280 x 960 85.00\t"));
        // Local output 0 keeps its own timing.
        QVERIFY(Text(ctl::kLocalSummary).contains("0 - 1920 x 1080 60.00\t"));

        const std::string out = dir_->PathOf("saved.cvx");
        ModalAnswers answers;
        answers.Then<QFileDialog>(Choose(out));
        ClickAnswering(ctl::kSave, answers);
        const auto saved = ReadBytes(out);
        // The local file was compact, so the saved file is compact too, with a checksum that
        // matches.
        QCOMPARE(saved.size(), kCompactSize);
        QVERIFY(ChecksumMatches(saved, Layout::Compact));
        // The panel must describe exactly what was saved.
        QCOMPARE(Text(ctl::kLocalSummary).toStdString(),
                 BuildOutputSummary(saved, SummaryKind::Local));
        for (std::size_t d = 0; d < kOutputsPerArray; ++d) {
            for (const bool arrayB : {false, true}) {
                // Local 5 takes imported record 2 and local 6 takes imported record 6, array for
                // array; every other record must be the local one unchanged.
                const auto expected = d == 5   ? Record(imported, Layout::Extended, arrayB, 2)
                                      : d == 6 ? Record(imported, Layout::Extended, arrayB, 6)
                                               : Record(localBytes, Layout::Compact, arrayB, d);
                QVERIFY2(Record(saved, Layout::Compact, arrayB, d) == expected,
                         qPrintable(QString("output %1 array %2").arg(d).arg(arrayB ? "B" : "A")));
            }
        }
        // Outside the output arrays and the checksum word the file is the one loaded.
        const std::size_t outputsEnd = kCompact.outputB(kOutputsPerArray);
        // Bytes before the output arrays, and from their end up to the checksum word, must equal
        // the loaded file.
        QVERIFY(std::equal(saved.begin(), saved.begin() + kCompact.outputArea, localBytes.begin()));
        QVERIFY(std::equal(saved.begin() + static_cast<std::ptrdiff_t>(outputsEnd),
                           saved.begin() + kCompact.checksum,
                           localBytes.begin() + static_cast<std::ptrdiff_t>(outputsEnd)));
    }

    void aDestinationThatCannotBeUsedCopiesNothing() {
        const CompactImage local =
            WithOutputTiming(MakeSampleCompactImage(3), Layout::Compact, 1, 0, 1920, 1080, 6000);
        LoadFile(dir_->Write("local.cvx", Bytes(local)));
        // Imported same output mode: only field 0 is there to fill.
        ImportFile(dir_->Write(
            "same.cvx", Bytes(WithOutputTiming(MakeSampleCompactImage(7), Layout::Compact, 0, 0,
                                               1600, 1200, 5994))));
        // With both files in the same mode, only field 0 is enabled.
        QVERIFY(Field(0)->isEnabled() && !Field(1)->isEnabled());
        // Box 0 comes ticked and cannot be unticked, so the Execute always tries a copy.
        QVERIFY(Box(0)->isChecked() && !Box(0)->isEnabled());
        const QString localSummary = Text(ctl::kLocalSummary);

        const struct {
            const char* typed;
            const char* message;
            bool focusInField;
        } cases[] = {
            {"8", "Destination output is out of range!", false},
            {"", "Destination output for Imported Out 0 is empty! Please enter a digit 0-7.", true},
        };
        for (const auto& c : cases) {
            TypeInto(0, c.typed);
            // Focus is moved away first, so the check below shows the window putting it back.
            Control(ctl::kImportExecute)->setFocus();
            EveryMessage messages;
            Click(ctl::kImportExecute);
            QCOMPARE(messages.Texts(), QStringList{c.message});
            QCOMPARE(messages.seen.constFirst().icon, QMessageBox::Critical);
            // A refused destination leaves both the local panel and the data untouched.
            QCOMPARE(Text(ctl::kLocalSummary), localSummary);
            QVERIFY(window_->logic().CompactData() == local);
            if (c.focusInField) {
                // The window's own focus: where typing goes once the window is active again.
                QCOMPARE(window_->focusWidget(), Field(0));
            }
        }
        // Once the field holds a digit in range, the same import goes through.
        TypeInto(0, "3");
        EveryMessage messages;
        Click(ctl::kImportExecute);
        QCOMPARE(messages.Texts(), QStringList{"Import complete."});
        QVERIFY(Text(ctl::kLocalSummary).contains("3 - 1600 x 1200 59.94\t"));
    }

    void theTitleNamesTheFileAndMarksUnsavedChanges() {
        QCOMPARE(Title(), kCaption);
        // Qt would read "[*]" in a title as its own mark; a file name shows as it is.
        LoadFile(dir_->Write("odd [*] name.cvx", ConfigFileBytes({})));
        // The title keeps the file name's [*] as written, with no unsaved mark.
        QCOMPARE(Title(), kCaption + " - odd [*] name.cvx");
        MakeUnsavedChanges();
        const std::string saved = dir_->PathOf("saved.cvx");
        ModalAnswers answers;
        answers.Then<QFileDialog>(Choose(saved));
        ClickAnswering(ctl::kSave, answers);
        // Saving drops the " *" and names the new file.
        QCOMPARE(Title(), kCaption + " - saved.cvx");
        // The saved file holds the changed data.
        QCOMPARE(ReadBytes(saved), Bytes(window_->logic().CompactData()));
    }

    void everyWayOutAsksBeforeUnsavedChangesAreLost() {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        MakeUnsavedChanges();
        // The data after the copy; every way cancelled below must leave it as it is.
        const auto changed = window_->logic().CompactData();
        const std::string other = dir_->Write("other.cvx", ConfigFileBytes({}));
        const std::vector<std::pair<const char*, std::function<void()>>> ways = {
            {"Exit", [this] { Click(ctl::kExit); }},
            {"Alt+X", [this] { QTest::keyClick(window_.get(), Qt::Key_X, Qt::AltModifier); }},
            {"Escape", [this] { QTest::keyClick(window_.get(), Qt::Key_Escape); }},
            {"closing the window", [this] { QVERIFY(!window_->close()); }},
            {"Load", [this] { Click(ctl::kLoad); }},
            {"Download", [this] { Click(ctl::kDownload); }},
            {"a dropped file",
             [this, &other] {
                 const std::unique_ptr<QMimeData> mime(Files({QString::fromStdString(other)}));
                 QVERIFY(DragAndDrop(Control(ctl::kStatusLine), mime.get()));
             }},
        };
        for (const auto& [name, take] : ways) {
            // As a desktop does once a box closes; the offscreen platform leaves it to us.
            window_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window_.get()));
            ModalAnswers answers;
            // Cancel is expected on each way's question.
            answers.Then<QMessageBox>(AnswerUnsaved(QMessageBox::Cancel));
            take();
            QTRY_VERIFY2(answers.AllAnswered(), name);
            QVERIFY2(answers.Failures().isEmpty(), name);
            // 50 ms for anything that might wrongly follow the Cancel, such as a file dialog.
            QTest::qWait(50);  // nothing else may open after Cancel
            QVERIFY2(QApplication::activeModalWidget() == nullptr, name);
            QVERIFY2(window_->isVisible(), name);
            // Still marked unsaved after each cancelled way.
            QCOMPARE(Title(), kCaption + " - local.cvx *");
            QVERIFY(window_->logic().CompactData() == changed);
        }

        // Save first: the save dialog, then the window closes with the changes on disk.
        const std::string saved = dir_->PathOf("kept.cvx");
        ModalAnswers answers;
        // Save on the question opens the save dialog; once it is saved, the close goes on.
        answers.Then<QMessageBox>(AnswerUnsaved(QMessageBox::Save))
            .Then<QFileDialog>(Choose(saved));
        window_->close();
        QVERIFY(answers.AllAnswered());
        QVERIFY(!window_->isVisible());
        // The changes are on disk before the window closed.
        QCOMPARE(ReadBytes(saved), Bytes(changed));
    }

    void discardLetsTheWayGoOn() {
        MakeUnsavedChanges();
        ModalAnswers answers;
        answers.Then<QMessageBox>(AnswerUnsaved(QMessageBox::Discard));
        // Discard goes on with Escape's close without saving.
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QVERIFY(answers.AllAnswered());
        QVERIFY(!window_->isVisible());
    }

    void aDroppedFileLoadsAsLoadWouldAndAnythingElseIsRefused() {
        const Shown empty = WhatIsShown();
        const QString good =
            QString::fromStdString(dir_->Write("dropped.cvx", ConfigFileBytes({})));
        auto* webPage = new QMimeData;
        webPage->setUrls({QUrl("https://example.org/a.cvx")});
        auto* text = new QMimeData;
        text->setText(good);
        // Two files at once, a web address and plain text are each refused at the drag enter.
        const std::pair<const char*, QMimeData*> refused[] = {
            {"two files", Files({good, good})},
            {"a web address", webPage},
            {"text", text},
        };
        for (const auto& [name, mime] : refused) {
            // Each mime object is deleted after its case.
            const std::unique_ptr<QMimeData> owned(mime);
            QVERIFY2(!DragAndDrop(Control(ctl::kDestinationField[0]), mime), name);
            // Gives a queued load time to run, so a drop that wrongly got through would show.
            QTest::qWait(20);
            QVERIFY2(WhatIsShown() == empty, name);
            QCOMPARE(Title(), kCaption);
        }

        // A file Load would refuse gets Load's message and changes nothing.
        {
            // 100 zero bytes, which Load refuses as invalid.
            const std::unique_ptr<QMimeData> mime(Files({QString::fromStdString(
                dir_->Write("short.cvx", std::vector<std::uint8_t>(100, 0)))}));
            SeenMessage seen;
            ModalAnswers answers;
            answers.Then<QMessageBox>(Note(seen));
            // The drop is taken, and the load then fails with Load's own message.
            QVERIFY(DragAndDrop(Control(ctl::kLocalSummary), mime.get()));
            QTRY_VERIFY(answers.AllAnswered());
            QCOMPARE(seen.text, "Configuration file is invalid!");
            QCOMPARE(seen.icon, QMessageBox::Critical);
            QVERIFY(WhatIsShown() == empty);
        }

        // Onto a destination field as anywhere else: the file loads, the field keeps its text.
        const std::unique_ptr<QMimeData> mime(Files({good}));
        // The field is enabled so it can receive the drop as a user's field would.
        window_->EnableControl(ctl::kDestinationField[0], true);
        QVERIFY(DragAndDrop(Field(0), mime.get()));
        QTRY_COMPARE(Text(ctl::kStatusLine), "Status: configuration is loaded into memory.");
        // The field keeps its "0" and does not take the URL as text.
        QCOMPARE(Field(0)->text(), "0");
        QCOMPARE(Title(), kCaption + " - dropped.cvx");
        QVERIFY(Text(ctl::kLocalSummary).contains("0 - 1920 x 1080 60.00\t"));
    }

    void aFileNamedAtStartLoadsAsLoadWould() {
        // A name that is no UTF-8, given as the system gives it and as a file: URL: its bytes
        // reach the load unchanged.
        const std::string odd = dir_->Write(
            "\xff\xfe"
            "bad.cvx",
            ConfigFileBytes({}));
        // The folder with its closing slash, used to build the file: URL form.
        const std::string folder = odd.substr(0, odd.rfind('/') + 1);
        // The raw path and a file: URL carrying the same two bytes percent-encoded must both parse
        // to the very same path.
        for (const std::string& argument : {odd, "file://" + folder + "%FF%FE" + "bad.cvx"}) {
            const StartArguments start = ParseStartArguments({"tessera", argument});
            QVERIFY2(start.file == odd, argument.c_str());
            window_ = std::make_unique<gui::EditorWindowDialog>(SerialPortLines());
            // The file is named before show; the load happens after, so the status is waited for.
            window_->OpenAtStart(*start.file);
            window_->show();
            QTRY_COMPARE(Text(ctl::kStatusLine), "Status: configuration is loaded into memory.");
            QVERIFY(Title().endsWith("bad.cvx"));
        }
        {
            window_ = std::make_unique<gui::EditorWindowDialog>(SerialPortLines());
            window_->OpenAtStart(dir_->Write(
                "start.cvx", ConfigFileBytes({Layout::Extended, kExtendedSize, true, true})));
            window_->show();
            QTRY_COMPARE(Text(ctl::kStatusLine), "Status: configuration is loaded into memory.");
            QCOMPARE(Title(), kCaption + " - start.cvx");
            QVERIFY(Control(ctl::kSave)->isEnabled());
        }
        // A short file and a bad checksum at start each give Load's message and leave the window
        // empty.
        for (const auto& [name, bytes, message] :
             {std::tuple{"short.cvx", std::vector<std::uint8_t>(10375, 0),
                         QString("Configuration file is invalid!")},
              std::tuple{"bad.cvx", ConfigFileBytes({Layout::Compact, kCompactSize, false}),
                         QString("Configuration checksum incorrect, possibly corrupted!")}}) {
            window_ = std::make_unique<gui::EditorWindowDialog>(SerialPortLines());
            SeenMessage seen;
            ModalAnswers answers;
            // The message opens after show, so the answer is queued before the window is opened.
            answers.Then<QMessageBox>(Note(seen));
            window_->OpenAtStart(dir_->Write(name, bytes));
            window_->show();
            QTRY_VERIFY(answers.AllAnswered());
            QCOMPARE(seen.text, message);
            QCOMPARE(seen.icon, QMessageBox::Critical);
            QCOMPARE(Text(ctl::kStatusLine), "Status: configuration is empty.");
            QCOMPARE(Text(ctl::kLocalSummary), "Current Local Output Info: N/A");
            QVERIFY(!Control(ctl::kSave)->isEnabled());
            QCOMPARE(Title(), kCaption);
        }
    }

    void theKeyboardReachesEveryButtonAndShowsWhereItIs() {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QWidget* load = Control(ctl::kLoad);
        // Load has focus when the window opens, and the style option shows it as a keyboard focus.
        QCOMPARE(QApplication::focusWidget(), load);
        QStyleOption option;
        option.initFrom(load);
        QVERIFY(option.state.testFlag(QStyle::State_HasFocus));
        QVERIFY(option.state.testFlag(QStyle::State_KeyboardFocusChange));

        // A load and an import enable every button, so each mnemonic can act.
        LoadFile(dir_->Write("in.cvx", ConfigFileBytes({})));
        ImportFile(dir_->Write("other.cvx",
                               ConfigFileBytes({Layout::Compact, kCompactSize, true, false, 7})));
        for (const auto& [id, label, key] : kButtons) {
            // Exit is left for last, since it closes the window.
            if (id == ctl::kExit) {
                continue;
            }
            // Whatever the button opens is closed again: a dialog cancelled, a message seen.
            ModalAnswers answers;
            // Closes whatever modal opens: a message box with OK, any other dialog by rejecting
            // it.
            answers.Add([] { return QApplication::activeModalWidget(); },
                        [](QWidget* modal) {
                            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                                box->button(QMessageBox::Ok)->click();
                            } else {
                                static_cast<QDialog*>(modal)->reject();
                            }
                        });
            window_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window_.get()));
            // Counts the clicked signal to prove that Alt with the key pressed this button.
            QSignalSpy clicked(qobject_cast<QPushButton*>(Control(id)), &QPushButton::clicked);
            QTest::keyClick(window_.get(), key, Qt::AltModifier);
            // A mnemonic presses its button the way a click does, a moment later.
            QTRY_VERIFY2(clicked.count() == 1, label);
            QVERIFY2(answers.AllAnswered(), label);
        }
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        // Alt+X then closes the window; nothing was copied, so no question about changes comes.
        QTest::keyClick(window_.get(), Qt::Key_X, Qt::AltModifier);
        QTRY_VERIFY(!window_->isVisible());
    }

    void tabFromThePortListLandsOnTheCheckedSpeed() {
        bool checkedAll = false;
        ModalAnswers answers;
        answers.Then<gui::ConnectDialog>([&checkedAll](gui::ConnectDialog* dialog) {
            auto* list = dialog->findChild<QComboBox*>("portList");
            auto* s28800 = dialog->findChild<QRadioButton*>("baud28800");
            auto* s14400 = dialog->findChild<QRadioButton*>("baud14400");
            auto* ok = dialog->findChild<QPushButton*>("okButton");
            // The port list takes focus once the dialog is shown, which may come later.
            QTRY_COMPARE(QApplication::focusWidget(), list);
            QTest::keyClick(list, Qt::Key_Tab);
            // Tab from the list lands on the checked speed.
            QCOMPARE(QApplication::focusWidget(), s28800);
            QVERIFY(s28800->isChecked());
            // The arrows move within the speeds, and Tab leaves them from the one checked.
            QTest::keyClick(s28800, Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), s14400);
            QVERIFY(s14400->isChecked());
            QTest::keyClick(s14400, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), ok);
            // Shift+Tab goes back through the checked speed to the list.
            QTest::keyClick(ok, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), s14400);
            QTest::keyClick(s14400, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), list);
            checkedAll = true;
            // Cancel closes the dialog, so the download goes no further.
            dialog->findChild<QPushButton*>("cancelButton")->click();
        });
        ClickAnswering(ctl::kDownload, answers);
        QVERIFY(checkedAll);
    }

    void theConnectDialogOffersTheBackupOnlyForAnUpload() {
        for (const bool offered : {false, true}) {
            ModalAnswers answers;
            answers.Then<gui::ConnectDialog>([offered](gui::ConnectDialog* dialog) {
                auto* backup = dialog->findChild<QCheckBox*>("backupCheck");
                QVERIFY(backup);
                // The backup box is shown only when it is offered, and it always starts unticked.
                QCOMPARE(backup->isVisible(), offered);
                QVERIFY(!backup->isChecked());
                if (offered) {
                    backup->click();
                }
                dialog->findChild<QPushButton*>("okButton")->click();
            });
            const std::optional<ConnectChoice> choice =
                gui::AskConnectChoice(window_.get(), kConnectDialogOpening, offered);
            QVERIFY(answers.AllAnswered());
            QVERIFY(answers.Failures().isEmpty());
            QVERIFY(choice.has_value());
            QCOMPARE(choice->backup, offered);
        }
    }

    void theProgressDisplayShowsTheStepsThenTheBlocks() {
        struct Seen {
            QString steps, blocks;
        };
        QList<Seen> seen;
        ModalAnswers answers;
        // Five answers, one for each message the transaction shows.
        for (int i = 0; i < 5; ++i) {
            answers.Then<QMessageBox>([&seen](QMessageBox* box) {
                // The box's parent is the progress display; its step labels and block bar are read
                // while the box is open.
                auto* progress = qobject_cast<gui::TransferProgressDialog*>(box->parentWidget());
                QVERIFY(progress);
                seen << Seen{progress->findChild<QLabel*>("steps")->text(),
                             progress->findChild<QProgressBar*>("blocks")->text()};
                box->button(QMessageBox::Ok)->click();
            });
        }
        // Each message holds the transaction, so the display can be read at every step.
        StopToken stop;
        const TransactionResult result =
            window_->logic().Session().Run("Download", *window_, stop, [](UserHost& host) {
                host.ShowStep(TransferStep::Connecting);
                host.ShowMessage("connecting", MessageIcon::None);
                host.ShowStep(TransferStep::SettingSpeed);
                host.ShowMessage("speed", MessageIcon::None);
                host.ShowStep(TransferStep::Identifying);
                host.ShowMessage("identity", MessageIcon::None);
                host.ShowStep(TransferStep::Blocks);
                host.ShowProgress(0, 46);
                host.ShowMessage("no block yet", MessageIcon::None);
                host.ShowProgress(46, 46);
                host.ShowMessage("every block", MessageIcon::None);
                return TransactionResult::Ok;
            });
        QVERIFY(result == TransactionResult::Ok);
        QVERIFY(answers.AllAnswered());
        const QString steps[] = {"Connect to the processor", "Set the line speed",
                                 "Identify the processor", "Move the configuration block by block"};
        // Steps before the current one get the first mark, the current one the second, and later
        // ones the third.
        const auto list = [&steps](int current) {
            QStringList lines;
            for (int i = 0; i < 4; ++i) {
                lines << (i < current    ? "\u2713 "
                          : i == current ? "\u25B6 "
                                         : "\u25CB ") +
                             steps[i];
            }
            return lines.join('\n');
        };
        QCOMPARE(seen.size(), 5);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(seen[i].steps, list(i));
            // The bar shows no count during the first three steps.
            QCOMPARE(seen[i].blocks, "");  // busy: no count before the blocks are known
        }
        QCOMPARE(seen[3].steps, list(3));
        // Once the blocks start, the bar reads "done of total blocks".
        QCOMPARE(seen[3].blocks, "0 of 46 blocks");
        QCOMPARE(seen[4].blocks, "46 of 46 blocks");
    }
};

}  // namespace tessera::test

// Makes the QApplication and runs each private slot in turn, with init and cleanup around each
// test.
QTEST_MAIN(tessera::test::EditorWindowQtTest)
#include "EditorWindowQtTest.moc"
