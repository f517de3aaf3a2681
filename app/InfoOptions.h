#pragma once
// --version and --help of the tessera program.

#include <optional>

namespace tessera::gui {

// Prints the version or the usage if asked and returns the exit code; nullopt: start the window.
// Runs before the window system is opened, so both answer without a display.
std::optional<int> AnswerInfoOptions(int argc, char** argv);

}  // namespace tessera::gui
