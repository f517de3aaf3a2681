#pragma once
// The line of a real transfer: the machine's serial ports and real time, for every front-end.

#include "app/logic/TransferLine.h"

namespace tessera {

// COMn as the port-alias folder and the devices present map it, looked up at each open.
TransferLineFactory SerialPortLines();

}  // namespace tessera
