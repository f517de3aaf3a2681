/*
 * Flushes stdout and, when the stream has failed, reports it once on stderr.
 */
#include "cli/StandardOutput.h"

#include <iostream>

#include "common/Messages.h"

namespace tessera::cli {

bool FinishStandardOutput() {
    std::cout.flush();
    // The stream state also records earlier failed writes, not only this flush.
    if (std::cout) {
        return true;
    }
    std::cerr << msg::kCannotWriteStandardOutput << '\n';
    return false;
}

}  // namespace tessera::cli
