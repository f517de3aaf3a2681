#pragma once
// The line a transfer talks over, made from outside the window's logic: the real serial port in
// the program, the in-process simulator in the tests.

#include <functional>
#include <memory>

#include "device/Clock.h"
#include "device/SerialBackend.h"

namespace tessera {

// What one transaction talks over: a serial backend and the clock of its pauses.
class TransferLine {
  public:
    virtual ~TransferLine() = default;
    virtual SerialBackend& Backend() = 0;
    virtual Clock& LineClock() = 0;
};

// Makes the line of one transaction; called only once the user has confirmed the connect dialog.
using TransferLineFactory = std::function<std::unique_ptr<TransferLine>()>;

}  // namespace tessera
