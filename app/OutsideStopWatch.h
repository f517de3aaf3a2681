#pragma once
// Stops from outside the window during a transfer: SIGINT, SIGTERM and SIGHUP, and the desktop
// session ending. Each stops the transfer as an unattended Cancel would.

#include <QMetaObject>
#include <functional>
#include <memory>

#include "device/StopToken.h"
#include "platform/StopOnSignal.h"

class QObject;
class QSocketNotifier;

namespace tessera::gui {

// What stopped a transfer from outside, once it has ended.
struct OutsideStop {
    int signal = 0;  // the signal's number; 0 when none came
    bool sessionEnding = false;
    bool Asked() const { return signal != 0 || sessionEnding; }
};

class OutsideStopWatch {
  public:
    // For the life of the object, on the GUI thread: `stopUnattended` runs there once a stop
    // comes, with `context` alive.
    OutsideStopWatch(QObject* context, std::function<void()> stopUnattended);
    ~OutsideStopWatch();
    OutsideStopWatch(const OutsideStopWatch&) = delete;
    OutsideStopWatch& operator=(const OutsideStopWatch&) = delete;

    // The desktop session is ending: the transfer stops as for a signal.
    void SessionEnds();
    OutsideStop Asked() const;

  private:
    std::function<void()> stopUnattended_;
    // The handler sets only this token and wakes the GUI thread; the session's stop comes there.
    StopToken signalled_;
    StopOnSignal signals_;
    std::unique_ptr<QSocketNotifier> woken_;
    QMetaObject::Connection commit_;
    bool sessionEnding_ = false;
};

}  // namespace tessera::gui
