#pragma once
// Line settings of a terminal device through Linux termios2, which sets and reads back any speed
// exactly (14400 and 28800 have no classic Bxxx constant).

#include <string>

namespace tessera {

// Raw 8 data bits, one stop bit, the given parity (1 odd, 2 even, else none), no flow control of
// any kind, no character translation. Checks that the device took the speed and parity exactly.
// Returns the system's reason on failure, empty on success.
std::string SetRawLine(int fd, int baud, int parity);

struct LineState {
    int baud = 0;         // output speed as the device holds it
    bool raw8N1 = false;  // raw, 8 data bits, no parity, one stop bit, no flow control
};

// What the device is set to now; false when it cannot be read.
bool ReadLineState(int fd, LineState& state);

// Throws away received bytes not yet read.
bool FlushInput(int fd);

// Throws away written bytes not yet sent.
bool FlushOutput(int fd);

}  // namespace tessera
