#include "app/EditorWindowDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "app/AboutDialog.h"
#include "app/ConnectDialog.h"
#include "app/FileDialogs.h"
#include "app/FitToScreen.h"
#include "app/MessageBoxes.h"
#include "app/Resources.h"
#include "app/TransferProgressDialog.h"
#include "common/Messages.h"
#include "image/OutputSummary.h"
#include "platform/LineLogFolder.h"
#include "platform/StopOnSignal.h"
#include "ui_EditorWindow.h"

namespace tessera::gui {
namespace {

inline constexpr const char* kControlIdProperty = "controlId";

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

EditorWindowDialog::EditorWindowDialog(TransferLineFactory makeLine, QWidget* parent)
    : QDialog(parent),
      ui_(new Ui::EditorWindowDialog),
      lineLogs_(settings_, LineLogFolder()),
      logic_(*this, std::move(makeLine), &lineLogs_) {
    InitResources();
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ShowBanner(ui_->banner);

    for (QWidget* widget : findChildren<QWidget*>()) {
        const QVariant id = widget->property(kControlIdProperty);
        if (id.isValid()) {
            controls_[id.toInt()] = widget;
        }
    }
    for (const int id : ctl::kDestinationField) {
        auto* field = ControlAs<QLineEdit>(id);
        field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]"), field));
        field->setFixedWidth(field->fontMetrics().horizontalAdvance("00") + 16);
        // A file dropped anywhere on the window is the window's, never a field's text.
        field->setAcceptDrops(false);
    }
    setAcceptDrops(true);
    // The window menu by keyboard: the Menu key opens it by itself, Shift+F10 as well.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { OpenMenuFromKeyboard(); });
    for (const auto& [id, widget] : controls_) {
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            connect(button, &QPushButton::clicked, this, [this, id = id] { logic_.OnCommand(id); });
        }
    }
    // One line whatever the text: some status texts end with a line feed of their own.
    ui_->statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ui_->statusLine->setFixedHeight(ui_->statusLine->fontMetrics().height());
    ui_->statusLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the widest summary there can be, so no configuration ever resizes the window.
    CompactImage widest;
    widest.fill(0xFF);
    ui_->importedSummary->setText(
        QString::fromStdString(BuildOutputSummary(widest, SummaryKind::Imported)));
    const QSize room = ui_->importedSummary->sizeHint();
    ui_->localSummary->setMinimumSize(room);
    ui_->importedSummary->setMinimumSize(room);
    // The layout keeps its size; a screen with less room shows it scrolled.
    FitToScreen(this);

    logic_.OnInitDialog();
}

EditorWindowDialog::~EditorWindowDialog() = default;

void EditorWindowDialog::OpenAtStart(const std::string& path) {
    // Queued, so the window is up before any message about the file.
    QTimer::singleShot(0, this, [this, path] { logic_.OpenAtStart(path); });
}

QWidget* EditorWindowDialog::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

template <typename T>
T* EditorWindowDialog::ControlAs(int id) const {
    T* control = qobject_cast<T*>(Control(id));
    Q_ASSERT_X(control != nullptr, "EditorWindowDialog", "no control of that kind with that id");
    return control;
}

void EditorWindowDialog::EnableControl(int id, bool enabled) {
    if (QWidget* control = ControlAs<QWidget>(id)) {
        control->setEnabled(enabled);
    }
}

void EditorWindowDialog::SetCheck(int id, bool checked) {
    if (auto* box = ControlAs<QAbstractButton>(id)) {
        box->setChecked(checked);
    }
}

bool EditorWindowDialog::IsChecked(int id) const {
    const auto* box = ControlAs<QAbstractButton>(id);
    return box != nullptr && box->isChecked();
}

void EditorWindowDialog::SetItemText(int id, const std::string& text) {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(ToQt(text));
    } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
        field->setText(ToQt(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(ToQt(text));
    }
}

std::string EditorWindowDialog::ItemText(int id) const {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text().toStdString();
    }
    if (auto* field = qobject_cast<QLineEdit*>(control)) {
        return field->text().toStdString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text().toStdString();
    }
    return {};
}

void EditorWindowDialog::LimitText(int id, int characters) {
    if (auto* field = ControlAs<QLineEdit>(id)) {
        field->setMaxLength(characters);
    }
}

void EditorWindowDialog::FocusControl(int id) {
    if (QWidget* control = ControlAs<QWidget>(id)) {
        control->setFocus(Qt::OtherFocusReason);
        // The styles draw the focus frame only once the keyboard has moved the focus.
        setAttribute(Qt::WA_KeyboardFocusChange);
    }
}

void EditorWindowDialog::SetWindowTitle(const std::string& title) {
    // Qt reads "[*]" as the modified mark; a file name may hold it literally.
    setWindowTitle(ToQt(title).replace("[*]", "[*][*]"));
}

void EditorWindowDialog::InstallAboutEntry(const std::string& menuText) {
    auto* about = new QAction(ToQt(menuText), this);
    about->setObjectName("aboutAction");
    about->setShortcut(QKeySequence(Qt::Key_F1));
    about->setShortcutContext(Qt::WindowShortcut);
    connect(about, &QAction::triggered, this,
            [this] { logic_.OnSystemCommand(ctl::kAboutCommand); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void EditorWindowDialog::InstallLineLogEntry(const std::string& menuText, bool checked) {
    auto* lineLog = new QAction(ToQt(menuText), this);
    lineLog->setObjectName("lineLogAction");
    lineLog->setCheckable(true);
    lineLog->setChecked(checked);
    // The logic turns the setting over and checks the entry itself.
    connect(lineLog, &QAction::triggered, this, [this, lineLog] {
        if (!logic_.OnSystemCommand(ctl::kKeepLineLogCommand)) {
            lineLog->setChecked(!lineLog->isChecked());  // refused: the entry shows what holds
        }
    });
    addAction(lineLog);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void EditorWindowDialog::CheckLineLogEntry(bool checked) {
    if (auto* lineLog = findChild<QAction*>("lineLogAction")) {
        lineLog->setChecked(checked);
    }
}

void EditorWindowDialog::ShowWindowIcon() {
    setWindowIcon(QIcon(kIconResource));
}

void EditorWindowDialog::ShowAbout() {
    AboutDialog about(this);
    about.exec();
}

void EditorWindowDialog::EndModalRun() {
    QDialog::reject();
}

void EditorWindowDialog::BeginWaitCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void EditorWindowDialog::EndWaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

std::optional<std::string> EditorWindowDialog::AskOpenFileName(const std::string& title,
                                                               const std::string& folder) {
    return fileDialog_.Ask({false, title, folder, {}});
}

std::optional<std::string> EditorWindowDialog::AskSaveFileName(const std::string& title,
                                                               const std::string& folder,
                                                               const std::string& name) {
    return fileDialog_.Ask({true, title, folder, name});
}

SaveChangesAnswer EditorWindowDialog::AskSaveChanges(const std::string& question) {
    return AskSaveChangesBox(this, question);
}

void EditorWindowDialog::ShowMessage(const std::string& text, MessageIcon icon) {
    if (progress_ == nullptr) {
        ShowMessageBox(this, text, icon);
        return;
    }
    // The wait cursor of the transfer is not the pointer for pressing OK.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    ShowMessageBox(progress_, text, icon);
    QGuiApplication::restoreOverrideCursor();
}

std::optional<ConnectChoice> EditorWindowDialog::AskConnection(const ConnectChoice& opening,
                                                               bool offerBackup) {
    return AskConnectChoice(this, opening, offerBackup);
}

void EditorWindowDialog::RunOnUiThread(const std::function<void()>& call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(
        this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

std::unique_ptr<ProgressDisplay> EditorWindowDialog::MakeProgressDisplay(const std::string& title,
                                                                         TransferSession& session) {
    auto display = std::make_unique<TransferProgressDialog>(
        this, ToQt(title), session, [this](OutsideStop stopped) { TransferEnded(stopped); });
    progress_ = display.get();
    return display;
}

void EditorWindowDialog::TransferEnded(OutsideStop stopped) {
    progress_ = nullptr;
    // Once the command has settled (its line log closed, nothing saved), a signal ends the
    // program as it would have with no transfer running, and the session's end as a signal would.
    if (const int signal = stopped.signal; signal != 0) {
        QTimer::singleShot(0, this, [signal] { EndBySignal(signal); });
    } else if (stopped.sessionEnding) {
        QTimer::singleShot(0, this, [this] { done(0); });
    }
}

void EditorWindowDialog::accept() {}

void EditorWindowDialog::reject() {
    logic_.OnCommand(ctl::kExit);
}

bool EditorWindowDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowUnblocked) {
        // When a message box and the progress display beneath it close together, some window
        // managers hand the activation to one of them as it goes, and then to nobody. Asked once
        // the closing windows are gone, and again after the manager has had its turn.
        for (const int delay : {0, 50, 250}) {
            QTimer::singleShot(delay, this, [this] { TakeBackActivation(); });
        }
    }
    return QDialog::event(event);
}

void EditorWindowDialog::TakeBackActivation() {
    if (!isVisible() || isActiveWindow() || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
        return;
    }
    // No other window of the program is active: the activation was lost, not given away.
    if (QApplication::activeWindow() != nullptr) {
        return;
    }
    raise();
    activateWindow();
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void EditorWindowDialog::OpenMenuFromKeyboard() {
    QWidget* at = QApplication::focusWidget();
    if (at == nullptr || at->window() != this) {
        at = this;
    }
    const QPoint middle = at->rect().center();
    QContextMenuEvent asked(QContextMenuEvent::Keyboard, middle, at->mapToGlobal(middle));
    QApplication::sendEvent(at, &asked);
}

void EditorWindowDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setAttribute(Qt::WA_KeyboardFocusChange);
}

std::vector<std::string> EditorWindowDialog::DraggedPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (mime == nullptr || !mime->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) {
            return {};
        }
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

bool EditorWindowDialog::AcceptsDrag(const QMimeData* mime) const {
    return logic_.AcceptsDrop(DraggedPaths(mime));
}

void EditorWindowDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptsDrag(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void EditorWindowDialog::dragMoveEvent(QDragMoveEvent* event) {
    if (AcceptsDrag(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void EditorWindowDialog::dropEvent(QDropEvent* event) {
    if (!AcceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // After the drop has returned: the file manager must not wait on our message boxes.
    QTimer::singleShot(
        0, this, [this, paths = DraggedPaths(event->mimeData())] { logic_.OnDropFiles(paths); });
}

}  // namespace tessera::gui
