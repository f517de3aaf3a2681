#include "platform/Arguments.h"

namespace tessera {

// File names are bytes here: they pass through unchanged.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return {argv, argv + argc};
}

}  // namespace tessera
