#include "app/ConnectDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFontMetrics>
#include <QLayout>
#include <QShowEvent>
#include <type_traits>

#include "app/logic/PortDescription.h"
#include "common/Messages.h"
#include "device/Protocol.h"
#include "ui_ConnectDialog.h"

namespace tessera::gui {

ConnectDialog::ConnectDialog(QWidget* parent) : QDialog(parent), ui_(new Ui::ConnectDialog) {
    ui_->setupUi(this);
    setWindowTitle(msg::kConnectCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui_->portLabel->setText(msg::kComPortLabel);
    ui_->baudGroup->setTitle(msg::kBaudRateGroup);
    ui_->backupCheck->setText(msg::kBackupCheckLabel);
    // Added in order and never sorted, so entry i is COM i + 1.
    for (int number = 1; number <= kListedComPorts; ++number) {
        ui_->portList->addItem(msg::kComPortEntryPrefix + QString::number(number));
    }
    QAbstractButton* const radios[] = {ui_->baud57600, ui_->baud28800, ui_->baud14400,
                                       ui_->baud9600};
    // A speed added to the offered list needs its button in the form as well.
    static_assert(std::extent_v<decltype(radios)> == protocol::kOfferedBauds.size());
    for (std::size_t i = 0; i < protocol::kOfferedBauds.size(); ++i) {
        radios[i]->setText(QString::number(protocol::kOfferedBauds[i]));
        ui_->baudRates->setId(radios[i], static_cast<int>(i));
    }
    // Two lines whatever they say, so choosing another entry never resizes the dialog.
    ui_->portDevice->setFixedHeight(2 * ui_->portDevice->fontMetrics().lineSpacing());
    connect(ui_->portList, &QComboBox::currentIndexChanged, this, [this] { ShowPortDevice(); });
    connect(ui_->baudRates, &QButtonGroup::idToggled, this, [this] { KeepCheckedSpeedTabStop(); });
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

ConnectDialog::~ConnectDialog() = default;

void ConnectDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        if (QAbstractButton* radio = ui_->baudRates->button(baudIndex)) {
            radio->setChecked(true);
        }
        ui_->portList->setCurrentIndex(portIndex);
        ui_->backupCheck->setVisible(offerBackup);
        ui_->backupCheck->setChecked(false);
        KeepCheckedSpeedTabStop();
        ShowPortDevice();
        ui_->portList->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(event);
    // The list has the focus from the start: the frame that shows it is drawn from the start too.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void ConnectDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitPortDevice();
}

void ConnectDialog::accept() {
    baudIndex = ui_->baudRates->checkedId();
    portIndex = ui_->portList->currentIndex();
    backup = offerBackup && ui_->backupCheck->isChecked();
    QDialog::accept();
}

void ConnectDialog::KeepCheckedSpeedTabStop() {
    // Tab enters the speeds at the checked one, as on every desktop; the arrows move between them.
    for (QAbstractButton* radio : ui_->baudRates->buttons()) {
        radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void ConnectDialog::ShowPortDevice() {
    // Listed afresh each time, so an adapter plugged in while the dialog is open shows up.
    portDevice_.clear();
    const std::string home = QDir::homePath().toStdString();
    for (const std::string& line : DescribeComPort(ui_->portList->currentIndex() + 1, home)) {
        portDevice_ << QString::fromStdString(line);
    }
    FitPortDevice();
}

void ConnectDialog::FitPortDevice() {
    const QFontMetrics metrics = ui_->portDevice->fontMetrics();
    const int width = ui_->portDevice->width();
    QStringList fitted;
    for (const QString& line : portDevice_) {
        fitted << metrics.elidedText(line, Qt::ElideMiddle, width);
    }
    ui_->portDevice->setText(fitted.join('\n'));
    ui_->portDevice->setToolTip(portDevice_.join('\n'));
}

std::optional<ConnectChoice> AskConnectChoice(QWidget* parent, const ConnectChoice& opening,
                                              bool offerBackup) {
    ConnectDialog dialog(parent);
    dialog.portIndex = opening.portIndex;
    dialog.baudIndex = opening.baudIndex;
    dialog.offerBackup = offerBackup;
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return ConnectChoice{dialog.portIndex, dialog.baudIndex, dialog.backup};
}

}  // namespace tessera::gui
