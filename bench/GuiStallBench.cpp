// How long the window's GUI thread goes unserved while a download runs on the worker, against
// tessera-sim on a pty, beside the same measure with the thread idle.
// Goal: no gap of the GUI thread's 10 ms timer beyond 50 ms and no more than 5 ms of GUI thread
// work between two ticks during a transfer, so the window keeps painting.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "ModalAnswers.h"
#include "PrivateXdgFolders.h"
#include "SimulatorProcess.h"
#include "TestFiles.h"
#include "app/ConnectDialog.h"
#include "app/EditorWindowDialog.h"
#include "app/logic/SerialPortLine.h"
#include "app/TransferProgressDialog.h"

namespace {

using namespace tessera;

constexpr qint64 kGoalGapMs = 50;
constexpr double kGoalWorkMs = 5.0;

// CPU time of the calling thread: what it spent working, not waiting to be woken.
qint64 ThreadCpuUs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The longest gap between two ticks of a 10 ms timer on the GUI thread, and the most work the
// thread did between two ticks. A gap with no work in it is the machine waking the thread late.
class StallMeter : public QObject {
  public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start();
        since_.start();
        cpuUs_ = ThreadCpuUs();
    }
    qint64 LongestGapMs() const { return longestGap_; }
    double MostWorkMs() const { return static_cast<double>(longestWorkUs_) / 1000.0; }

  private:
    void Tick() {
        const qint64 gap = since_.restart();
        const qint64 cpu = ThreadCpuUs();
        if (ticked_) {
            longestGap_ = std::max(longestGap_, gap);
            longestWorkUs_ = std::max(longestWorkUs_, cpu - cpuUs_);
        }
        cpuUs_ = cpu;
        ticked_ = true;
    }
    QTimer timer_;
    QElapsedTimer since_;
    qint64 cpuUs_ = 0;
    qint64 longestGap_ = 0;
    qint64 longestWorkUs_ = 0;
    bool ticked_ = false;
};

void Report(const char* what, const StallMeter& meter) {
    std::printf(
        "%-22s longest gap %4lld ms (goal <= %lld), most GUI work between ticks %5.1f ms "
        "(goal <= %.1f)\n",
        what, static_cast<long long>(meter.LongestGapMs()), static_cast<long long>(kGoalGapMs),
        meter.MostWorkMs(), kGoalWorkMs);
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateXdgFolders xdg;
    if (!xdg.Take()) {
        std::fputs("no private folders\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    const QString ports = xdg.ConfigHome() + "/tessera/ports";
    QDir().mkpath(ports);
    test::TempDir dir;
    const std::string held =
        dir.Write("held.cvx", test::ConfigFileBytes({Layout::Extended, kExtendedSize, true, true}));
    {
        StallMeter idle;
        QEventLoop wait;
        QTimer::singleShot(3000, &wait, &QEventLoop::quit);
        wait.exec();
        Report("idle for 3 s:", idle);
    }
    test::Simulator sim(ports, {"--model", "3", "--image", QString::fromStdString(held)});
    if (!sim.Ready()) {
        std::fputs("tessera-sim did not start\n", stderr);
        return 1;
    }
    gui::EditorWindowDialog window(SerialPortLines());
    window.show();
    StallMeter during;
    test::ModalAnswers answers;
    answers
        .Then<gui::ConnectDialog>([](gui::ConnectDialog* dialog) {
            dialog->findChild<QComboBox*>("portList")->setCurrentIndex(0);
            dialog->findChild<QRadioButton*>("baud57600")->click();
            dialog->findChild<QPushButton*>("okButton")->click();
        })
        .Then<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    qobject_cast<QPushButton*>(window.Control(ctl::kDownload))->click();
    Report("during a download:", during);
    return answers.AllAnswered() && answers.Failures().isEmpty() ? 0 : 1;
}
