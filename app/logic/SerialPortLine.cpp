/*
 * Each call of the factory makes a fresh line that owns its own system serial backend and real
 * clock, and hands out references to both for the line's lifetime.
 */
#include "app/logic/SerialPortLine.h"

#include "platform/RealClock.h"
#include "platform/SystemSerialBackend.h"

namespace tessera {
namespace {

class SerialPortLine final : public TransferLine {
  public:
    SerialBackend& Backend() override { return backend_; }
    Clock& LineClock() override { return clock_; }

  private:
    SystemSerialBackend backend_;
    RealClock clock_;
};

}  // namespace

TransferLineFactory SerialPortLines() {
    return [] { return std::make_unique<SerialPortLine>(); };
}

}  // namespace tessera
