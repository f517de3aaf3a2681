#pragma once
// Lends a transaction the test's simulated line, so the processor can be looked at afterwards.

#include "app/logic/TransferLine.h"
#include "tests/sim/LineFixture.h"

namespace tessera::test {

class BorrowedLine final : public TransferLine {
  public:
    explicit BorrowedLine(tessera::testing::Line& line) : line_(line) {}
    SerialBackend& Backend() override { return line_.backend; }
    Clock& LineClock() override { return line_.clock; }

  private:
    tessera::testing::Line& line_;
};

}  // namespace tessera::test
