#pragma once
// tessera-sim as a process of its own, for the window's tests and benchmarks on real ptys.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

namespace tessera::test {

// tessera-sim serving COM1 in the test's own alias folder, stopped by its own process id.
class Simulator {
  public:
    Simulator(const QString& portsFolder, const QStringList& options) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(TESSERA_SIM_BINARY,
                       QStringList{"--ports-dir", portsFolder, "--com", "1"} + options);
        QElapsedTimer waited;
        waited.start();
        while (!output_.contains("ready\n") && waited.elapsed() < 10000 &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
            output_ += process_.readAllStandardOutput();
        }
    }
    ~Simulator() { Stop(); }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool Ready() const { return output_.contains("ready\n"); }

    // SIGTERM, after which it writes what it was uploaded and removes its alias.
    void Stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(10000);
        }
    }

  private:
    QProcess process_;
    QByteArray output_;
};

}  // namespace tessera::test
