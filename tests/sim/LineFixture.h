#pragma once
// An editor-side SerialPort wired to a simulated processor, all in virtual time.

#include <cstdint>
#include <string>
#include <vector>

#include "device/CommandExchange.h"
#include "device/SerialPort.h"
#include "sim/Processor.h"
#include "sim/SimBackend.h"
#include "sim/VirtualClock.h"

namespace tessera::testing {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

struct Line {
    explicit Line(sim::ProcessorConfig config = {}, std::string portName = "COM1")
        : processor(std::move(config)), backend(clock, processor, std::move(portName)) {}

    // Opens at 9600 and gives the access code, as every transaction starts.
    void OpenUnlocked() {
        port.Open("COM1", protocol::kConnectBaud, protocol::kParityNone);
        SendCommand(port, protocol::kAccessCode);
    }

    // Access code, handshake, speed change and the handshake at the new speed; true on "Ok".
    bool Connect(int baud) {
        OpenUnlocked();
        port.WriteByte(protocol::kHandshake);
        if (ReadReply(port, protocol::kHandshakeReplyLength) != protocol::kOk) {
            return false;
        }
        SendCommand(port, protocol::SpeedChangeCommand(baud));
        port.Close();
        clock.Sleep(protocol::kReopenPause);
        port.Open("COM1", baud, protocol::kParityNone);
        DrainInput(port);
        port.WriteByte(protocol::kHandshake);
        return ReadReply(port, protocol::kHandshakeReplyLength) == protocol::kOk;
    }

    std::vector<std::chrono::milliseconds> Pauses() const { return clock.PauseLengths(); }

    VirtualClock clock;
    sim::Processor processor;
    sim::SimBackend backend;
    SerialPort port{backend, clock};
};

}  // namespace tessera::testing
