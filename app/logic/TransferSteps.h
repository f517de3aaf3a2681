#pragma once
// The progress display's list of a transaction's steps.

#include <string>

#include "common/UserHost.h"

namespace tessera {

// One line per step in the order they run, each marked done, current or still to come.
std::string TransferStepsText(TransferStep current);

}  // namespace tessera
