/*
 * Reports whether standard error is a terminal, by isatty on its descriptor.
 */
#include "platform/Console.h"

#include <unistd.h>

namespace tessera {

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

}  // namespace tessera
