#include "platform/LineLogFolder.h"

#include <cstdlib>
#include <string>

namespace tessera {

std::string LineLogFolder() {
    // A relative XDG_STATE_HOME is invalid and is ignored, as other programs ignore it.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        return std::string(state) + "/tessera";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state/tessera";
    }
    return {};
}

}  // namespace tessera
