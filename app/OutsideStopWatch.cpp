/*
 * Joins two outside stop sources to one callback on the GUI thread: the signal handler's wake
 * descriptor, watched by a QSocketNotifier, and the session manager's commitDataRequest, which
 * goes through SessionEnds.
 */
#include "app/OutsideStopWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <utility>

namespace tessera::gui {

OutsideStopWatch::OutsideStopWatch(QObject* context, std::function<void()> stopUnattended)
    : stopUnattended_(std::move(stopUnattended)), signals_(signalled_) {
    // With no descriptor no notifier is made, so signals do not start the callback.
    if (signals_.WakeDescriptor() >= 0) {
        woken_ =
            std::make_unique<QSocketNotifier>(signals_.WakeDescriptor(), QSocketNotifier::Read);
        QObject::connect(woken_.get(), &QSocketNotifier::activated, context, [this] {
            // Disabled first so a descriptor left readable does not run the stop again on every
            // loop turn.
            woken_->setEnabled(false);
            stopUnattended_();
        });
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        commit_ = QObject::connect(gui, &QGuiApplication::commitDataRequest, context,
                                   [this](QSessionManager&) { SessionEnds(); });
    }
}

OutsideStopWatch::~OutsideStopWatch() {
    // The connection's lambda holds this, and the context may outlive the watcher.
    QObject::disconnect(commit_);
}

void OutsideStopWatch::SessionEnds() {
    sessionEnding_ = true;
    stopUnattended_();
}

OutsideStop OutsideStopWatch::Asked() const {
    return {signals_.Signal(), sessionEnding_};
}

}  // namespace tessera::gui
