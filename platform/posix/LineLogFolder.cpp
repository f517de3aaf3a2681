#include "platform/LineLogFolder.h"

#include <cstdlib>
#include <string>

namespace tessera {

std::string LineLogFolder() {
    // The base directory specification: a relative value is invalid and is ignored.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        return std::string(state) + "/tessera";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state/tessera";
    }
    return {};
}

}  // namespace tessera
