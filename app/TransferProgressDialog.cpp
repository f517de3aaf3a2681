#include "app/TransferProgressDialog.h"

#include <QCoreApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "app/logic/TransferProgress.h"
#include "common/Messages.h"
#include "ui_TransferProgress.h"

namespace tessera::gui {
namespace {

// QProgressBar's own placeholders: %v done, %m in all.
constexpr const char* kBlocksFormat = "%v of %m blocks";

// Wide enough for the longest status text a transfer writes, so no text resizes the display.
int StatusWidth(const QFontMetrics& metrics) {
    int width = 0;
    for (const char* text :
         {msg::kStatusDownloadStart, msg::kStatusUploadStart, msg::kStatusConnectFailed,
          msg::kStatusConnecting, msg::kProgressStopping}) {
        width = std::max(width, metrics.horizontalAdvance(QString::fromUtf8(text)));
    }
    return width + metrics.averageCharWidth() * 2;
}

// Wide enough for every step list, so moving on to the next step never resizes the display.
int StepsWidth(const QFontMetrics& metrics) {
    int width = 0;
    for (const std::string& line : EveryStepLine()) {
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(line)));
    }
    return width;
}

}  // namespace

TransferProgressDialog::TransferProgressDialog(QWidget* parent, const QString& title,
                                               TransferSession& session,
                                               std::function<void(OutsideStop)> ended)
    : QDialog(parent),
      ui_(new Ui::TransferProgressDialog),
      session_(session),
      ended_(std::move(ended)),
      outside_(this, [this] { StopUnattended(); }) {
    ui_->setupUi(this);
    setWindowTitle(title);
    // No close button: only Cancel stops a transfer, and only between commands and blocks.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui_->statusText->setMinimumWidth(StatusWidth(ui_->statusText->fontMetrics()));
    ui_->steps->setMinimumWidth(StepsWidth(ui_->steps->fontMetrics()));
    ui_->keepConnected->setText(msg::kProgressKeepConnected);
    ui_->blocks->setFormat(kBlocksFormat);
    connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { session_.Cancel(); });
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TransferProgressDialog::~TransferProgressDialog() {
    if (ended_) {
        ended_(outside_.Asked());
    }
}

void TransferProgressDialog::ShowSteps(const std::string& lines) {
    ui_->steps->setText(QString::fromStdString(lines));
}

void TransferProgressDialog::ShowStatus(const std::string& line) {
    ui_->statusText->setText(QString::fromStdString(line));
}

void TransferProgressDialog::ShowBlocks(int done, int total) {
    ui_->blocks->setRange(0, std::max(total, 0));  // a range of 0 to 0 is busy
    ui_->blocks->setValue(done);
}

void TransferProgressDialog::ShowStopping() {
    ui_->cancelButton->setEnabled(false);
}

void TransferProgressDialog::RunModal() {
    exec();
    // Only an application told to quit ends the modal run early: the session is ending, so the
    // link is ended as Cancel ends it, and the worker served to its end.
    if (!finished_) {
        outside_.SessionEnds();
    }
    while (!finished_) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void TransferProgressDialog::Close() {
    finished_ = true;
    accept();
}

void TransferProgressDialog::StopUnattended() {
    session_.StopFromOutside();
    for (QMessageBox* box : findChildren<QMessageBox*>()) {
        box->done(QMessageBox::Ok);
    }
}

void TransferProgressDialog::reject() {
    if (finished_) {
        QDialog::reject();
    }
}

}  // namespace tessera::gui
