// How long the window's GUI thread goes unserved while a download runs on the worker, against
// tessera-sim on a pty, beside the same measure with the thread idle; and how long it stays busy
// while Load's file dialog opens on a full folder and once the chosen file has loaded.
// Goals: no gap of the GUI thread's 10 ms timer beyond 50 ms and no more than 5 ms of GUI thread
// work between two ticks during a transfer, so the window keeps painting; no busy stretch beyond
// 16 ms (one frame) while the file dialog opens or a Load settles.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ModalAnswers.h"
#include "PrivateXdgFolders.h"
#include "SimulatorProcess.h"
#include "TestFiles.h"
#include "app/ConnectDialog.h"
#include "app/EditorWindowDialog.h"
#include "app/StandardIcons.h"
#include "app/TransferProgressDialog.h"
#include "app/logic/SerialPortLine.h"

namespace {

using namespace tessera;

constexpr qint64 kGoalGapMs = 50;
constexpr double kGoalWorkMs = 5.0;
constexpr double kGoalFrameMs = 16.0;
// The file dialog's folder: configuration files among files of other kinds.
constexpr int kConfigurationFiles = 200;
constexpr int kOtherFilesEach = 40;
// Long enough for the dialog to list and draw the whole folder, or the window to redraw.
constexpr int kSettleMs = 1500;
// The window's making and first drawing, then the time before a user's first click.
constexpr int kShownMs = 200;
constexpr int kUserStartsMs = 1500;
constexpr int kWindows = 2;
constexpr int kLoadsPerWindow = 2;

// CPU time of the calling thread: what it spent working, not waiting to be woken.
qint64 ThreadCpuUs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The longest gap between two ticks of a timer on the GUI thread, and the most work the thread
// did between two ticks. A gap with no work in it is the machine waking the thread late; with a
// 1 ms timer the most work between ticks is the longest stretch the thread was busy.
class StallMeter : public QObject {
  public:
    // Whether the stretch before the first tick counts: it must when the work to measure starts
    // right after the meter is made, and must not when that work is not what is measured (the
    // connect dialog opening before a download).
    enum class FirstStretch { Skipped, Counted };

    explicit StallMeter(int intervalMs = 10, FirstStretch first = FirstStretch::Skipped)
        : ticked_(first == FirstStretch::Counted) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(intervalMs);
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
    bool ticked_;
};

void Report(const char* what, const StallMeter& meter) {
    std::printf(
        "%-22s longest gap %4lld ms (goal <= %lld), most GUI work between ticks %5.1f ms "
        "(goal <= %.1f)\n",
        what, static_cast<long long>(meter.LongestGapMs()), static_cast<long long>(kGoalGapMs),
        meter.MostWorkMs(), kGoalWorkMs);
}

void ReportFrame(const char* what, const StallMeter& meter) {
    std::printf(
        "%-36s longest 1 ms timer gap %4lld ms, longest GUI busy stretch %5.1f ms (goal <= %.0f)\n",
        what, static_cast<long long>(meter.LongestGapMs()), meter.MostWorkMs(), kGoalFrameMs);
}

// Runs the event loop for `ms`, timers and painting included.
void Settle(int ms) {
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

// A folder as users keep them: configuration files, notes, pictures, logs and files without a
// suffix, whose type only their contents tell.
void FillFolder(const test::TempDir& dir) {
    for (int k = 0; k < kConfigurationFiles; ++k) {
        const auto seed = static_cast<std::uint32_t>(k + 1);
        dir.Write("site-" + std::to_string(k) + ".cvx",
                  test::ConfigFileBytes({Layout::Compact, kCompactSize, true, false, seed}));
    }
    const std::vector<std::uint8_t> text(2000, 'x');
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
    const std::vector<std::uint8_t> binary(4096, 0xA5);
    for (int k = 0; k < kOtherFilesEach; ++k) {
        const std::string n = std::to_string(k);
        dir.Write("notes-" + n + ".txt", text);
        dir.Write("rack-" + n + ".png", png);
        dir.Write("transfer-" + n + ".log", text);
        dir.Write("dump-" + n, binary);
        dir.Write("README-" + n, text);
    }
    for (int k = 0; k < 5; ++k) {
        QDir().mkpath(QString::fromStdString(dir.PathOf("folder-" + std::to_string(k))));
    }
}

// Load's file dialog opening on the folder until it has listed and drawn it, then the chosen
// file loading until the window has redrawn: twice in a window, in windows made new as at a start.
// The first window has no past and starts in the folder; later ones start in `elsewhere` and
// open the dialog in the folder the first one remembered.
bool MeasureLoad(const test::TempDir& folder, const test::TempDir& elsewhere) {
    bool answered = true;
    int chosenFile = 0;
    for (int windows = 1; windows <= kWindows; ++windows) {
        QDir::setCurrent(QString::fromStdString(windows == 1 ? folder.Path() : elsewhere.Path()));
        gui::EditorWindowDialog window(SerialPortLines());
        window.show();
        Settle(kShownMs);
        // No user clicks Load the moment the window appears; the window uses that time.
        auto waiting = std::make_unique<StallMeter>(1, StallMeter::FirstStretch::Counted);
        Settle(kUserStartsMs);
        ReportFrame(("window waits, window " + std::to_string(windows) + ":").c_str(), *waiting);
        waiting.reset();
        for (int load = 1; load <= kLoadsPerWindow; ++load) {
            const std::string round =
                "window " + std::to_string(windows) + ", Load " + std::to_string(load) + ":";
            auto opening = std::make_unique<StallMeter>(1, StallMeter::FirstStretch::Counted);
            std::unique_ptr<StallMeter> loading;
            test::ModalAnswers answers;
            const std::string chosen =
                folder.PathOf("site-" + std::to_string(++chosenFile) + ".cvx");
            answers.Then<QFileDialog>([&](QFileDialog* dialog) {
                Settle(kSettleMs);
                ReportFrame(("dialog opens, " + round).c_str(), *opening);
                opening.reset();
                dialog->findChild<QLineEdit*>("fileNameEdit")
                    ->setText(QString::fromStdString(chosen));
                loading = std::make_unique<StallMeter>(1, StallMeter::FirstStretch::Counted);
                static_cast<QDialog*>(dialog)->accept();
            });
            qobject_cast<QPushButton*>(window.Control(ctl::kLoad))->click();
            Settle(kSettleMs);
            if (loading) {
                ReportFrame(("Load settles, " + round).c_str(), *loading);
            }
            const CompactImage& held = window.logic().CompactData();
            answered =
                answered && answers.AllAnswered() && answers.Failures().isEmpty() &&
                test::ReadBytes(chosen) == std::vector<std::uint8_t>(held.begin(), held.end());
        }
    }
    return answered;
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateXdgFolders xdg;
    if (!xdg.Take()) {
        std::fputs("no private folders\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    // As the program does at its start.
    gui::KeepStandardIcons();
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
    {
        StallMeter idle(1, StallMeter::FirstStretch::Counted);
        Settle(1000);
        ReportFrame("idle for 1 s:", idle);
    }
    {
        test::TempDir folder;
        FillFolder(folder);
        test::TempDir elsewhere;
        elsewhere.Write("notes.txt", std::vector<std::uint8_t>(100, 'x'));
        const QString before = QDir::currentPath();
        const bool loaded = MeasureLoad(folder, elsewhere);
        QDir::setCurrent(before);
        if (!loaded) {
            std::fputs("the file dialogs were not answered as planned\n", stderr);
            return 1;
        }
    }
    // "--dialogs": the file dialog and Load alone, without tessera-sim and a download.
    if (argc > 1 && std::strcmp(argv[argc - 1], "--dialogs") == 0) {
        return 0;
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
