#pragma once
// The processor's side of the line as a byte-level state machine: it takes the bytes its UART
// received and says what it sends back. Pure: the in-process line and tessera-sim both drive it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/Clock.h"
#include "device/Protocol.h"
#include "sim/Faults.h"
#include "sim/Line.h"

namespace tessera::sim {

struct ProcessorConfig {
    int modelCode = 3;
    std::uint32_t revision = protocol::kOldestRevision;
    std::uint32_t serial = 0x10;
    std::vector<std::uint8_t> image;  // empty: a generated sample of the model's layout
    Faults faults;
};

// How long the unit waits for "05" after an X before it ends the link.
inline constexpr Duration kShutDownDigitsWait = std::chrono::milliseconds{100};
// An upload block that stops arriving is given up after this.
inline constexpr Duration kRawDataTimeout = std::chrono::milliseconds{1000};
// A session left without input this long falls back to 9600 baud and needs the access code again.
inline constexpr Duration kSessionTimeout = std::chrono::seconds{10};
inline constexpr Duration kTrickleGap = std::chrono::milliseconds{50};

class Processor {
  public:
    explicit Processor(ProcessorConfig config);

    // One byte as the UART received it at `now` (a garbled byte never forms a command).
    void Receive(std::uint8_t byte, Duration now);
    // Fires every timer due at `now`.
    void Tick(Duration now);
    std::optional<Duration> NextTimer() const;

    // Its UART's transmit side: the line takes each byte from here as it arrives at the far end.
    Transmitter& Uart() { return uart_; }
    // What it did, in words, for a trace.
    std::vector<std::string> TakeNotes();

    int Baud() const { return baud_; }
    bool InConfigurationMode() const { return configured_; }
    const std::vector<std::uint8_t>& Image() const { return image_; }
    // The last upload that filled a whole image, as received.
    const std::optional<std::vector<std::uint8_t>>& LastUpload() const { return lastUpload_; }
    int ShutDowns() const { return shutDowns_; }
    std::size_t ImageSize() const { return image_.size(); }

  private:
    enum class State { Idle, Argument, AfterEnd, RawData };

    void Dispatch(std::uint8_t byte, Duration now);
    void StartCommand(std::uint8_t byte, Duration now);
    void FinishArgument(Duration now);
    void EndLink(const char* why);
    void SendText(const std::string& text, const char* what);
    void Send(Transmission transmission);
    // True when `count` more bytes fit in the transmit buffer; notes the dropped reply otherwise.
    bool Room(std::size_t count, const char* what);
    void EmptyUart();
    void SendOk();
    void AnswerDownloadRequest();
    void MarkByteZeroHigh(std::vector<std::uint8_t>& block, std::size_t start) const;
    void FinishUploadBlock();
    void Note(std::string text) { notes_.push_back(std::move(text)); }

    ProcessorConfig config_;
    std::vector<std::uint8_t> image_;
    State state_ = State::Idle;
    bool configured_ = false;  // the access code was given
    int baud_;
    std::string argument_;  // the command letter and what has come of its argument
    std::size_t argumentLength_ = 0;
    std::size_t blockLength_ = 0;
    std::size_t downloadPosition_ = 0;
    int downloadBlocks_ = 0;
    std::vector<std::uint8_t> upload_;
    std::size_t uploadExcess_ = 0;
    std::size_t rawExpected_ = 0;
    int uploadBlocks_ = 0;
    std::optional<std::vector<std::uint8_t>> lastUpload_;
    int shutDowns_ = 0;
    bool hungUp_ = false;
    std::optional<Duration> endDeadline_;
    std::optional<Duration> rawDeadline_;
    std::optional<Duration> sessionDeadline_;
    Duration now_{0};  // the time of the byte or timer being handled
    Transmitter uart_;
    std::vector<std::string> notes_;
};

}  // namespace tessera::sim
