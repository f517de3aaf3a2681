#include "ModalAnswers.h"

#include <QApplication>
#include <QDialog>

namespace tessera::test {
namespace {

// Far beyond any dialog's opening time: only a dialog that never comes reaches it.
constexpr qint64 kGiveUpMs = 30000;

}  // namespace

ModalAnswers::ModalAnswers() {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswers::Poll);
    timer_.start();
    sinceProgress_.start();
}

ModalAnswers& ModalAnswers::Add(Finder find, Action act) {
    steps_.push_back({std::move(find), std::move(act)});
    return *this;
}

QWidget* ModalAnswers::ActiveModal() {
    return QApplication::activeModalWidget();
}

void ModalAnswers::Poll() {
    if (next_ >= steps_.size()) {
        // An answer that did not close its dialog would leave the click under test hanging.
        if (handled_ && handled_->isVisible() && sinceProgress_.elapsed() > kGiveUpMs) {
            failures_ << QString("%1 stayed open").arg(handled_->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(handled_.data())) {
                dialog->reject();
            }
        }
        return;
    }
    QWidget* found = steps_[next_].find();
    if (found != nullptr && found != handled_ && found->isVisible()) {
        handled_ = found;
        sinceProgress_.restart();
        Action act = steps_[next_].act;
        ++next_;
        // Answer from a fresh event, so this timer keeps polling while the answer blocks.
        QTimer::singleShot(0, found, [act, found] { act(found); });
        return;
    }
    if (sinceProgress_.elapsed() > kGiveUpMs) {
        failures_ << QString("step %1 never came").arg(next_ + 1);
        next_ = steps_.size();
        // Close whatever is open so the click under test returns and the test can fail.
        if (auto* dialog = qobject_cast<QDialog*>(ActiveModal())) {
            dialog->reject();
        }
    }
}

}  // namespace tessera::test
