#pragma once
// A record of one serial line for support: every byte each way, opens, closes, line settings,
// failures with the system's reasons, and every pause as it really lasted. Built as decorators
// around the line's backend and clock, so the protocol code does not change.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "device/Clock.h"
#include "device/SerialBackend.h"

namespace tessera {

// Where the log's text goes (a file, or memory in tests).
class LineLogSink {
  public:
    virtual ~LineLogSink() = default;
    virtual void Append(std::string_view text) = 0;
    // Why the log does not hold everything appended to it; empty while it does.
    virtual std::string WriteError() const { return {}; }
};

class LineLog {
  public:
    // Times are read from `clock` and counted from now.
    LineLog(LineLogSink& sink, const Clock& clock);

    void Bytes(std::string_view who, std::span<const std::uint8_t> bytes);
    void Note(std::string_view text);
    // A note stamped with an earlier time of `clock`, for what is known only once it is over.
    void NoteSince(Clock::Duration began, std::string_view text);

  private:
    LineLogSink& sink_;
    const Clock& clock_;
    Clock::Duration start_;
};

class LoggingBackend final : public SerialBackend {
  public:
    LoggingBackend(SerialBackend& inner, LineLog& log) : inner_(inner), log_(log) {}

    bool OpenDevice(const std::string& portName) override;
    bool SetEventMask() override;
    bool SetTimeouts(const SerialTimeouts& timeouts) override;
    bool SetLineSettings(const LineSettings& settings) override;
    void CloseDevice() override;
    std::size_t Write(std::span<const std::uint8_t> bytes) override;
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    std::size_t BytesWaiting() override { return inner_.BytesWaiting(); }
    std::string LastError() const override { return inner_.LastError(); }
    LineHealth Health() const override { return inner_.Health(); }

  private:
    bool Noted(bool ok, const std::string& what);

    SerialBackend& inner_;
    LineLog& log_;
    std::string portName_;
};

class LoggingClock final : public Clock {
  public:
    LoggingClock(Clock& inner, LineLog& log) : inner_(inner), log_(log) {}

    void Sleep(Duration length) override;
    // The wait while a write's bytes are on the line is the write's, not a pause: not logged.
    void WaitUntil(Duration time) override { inner_.WaitUntil(time); }
    Duration Now() const override { return inner_.Now(); }

  private:
    Clock& inner_;
    LineLog& log_;
};

// A line and its clock inside one log: what a logged transfer runs on.
struct LoggedLine {
    LoggedLine(SerialBackend& lineBackend, Clock& lineClock, LineLogSink& sink)
        : log(sink, lineClock), backend(lineBackend, log), clock(lineClock, log) {}
    LineLog log;
    LoggingBackend backend;
    LoggingClock clock;
};

}  // namespace tessera
