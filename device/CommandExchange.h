#pragma once
// The three steps of every conversation with the processor: drain, send a command, read a reply.

#include <string>
#include <string_view>

#include "device/SerialPort.h"

namespace tessera {

// Pauses 100 ms, then reads and discards up to 80 bytes at a time until a check finds none.
void DrainInput(SerialPort& port);

// The first character alone, then the rest (if any) in one write; each write is paced.
void SendCommand(SerialPort& port, std::string_view text);

// Waits until `maxLength` bytes are waiting, checking at most 9 times with 40 ms pauses, then
// reads what the last check saw (at most `maxLength`). Bytes beyond it stay queued. The reply
// is compared as a whole: "Ok" matches only the two bytes O and k.
std::string ReadReply(SerialPort& port, int maxLength);

}  // namespace tessera
