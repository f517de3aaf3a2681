// tessera: the editor window for Corvane video processor configurations.

#include <cstdio>
#include <string>
#include <vector>

#include "app/EditorApp.h"
#include "app/logic/StartArguments.h"

int main(int argc, char** argv) {
    // --help and --version answer before the window system opens, so they need no display.
    const tessera::StartArguments info = tessera::ParseStartArguments(
        std::vector<std::string>(argv, argv + argc), tessera::StartStage::BeforeWindowSystem);
    if (info.exitCode) {
        std::fputs(info.output.c_str(), stdout);
        return *info.exitCode;
    }
    tessera::gui::EditorApp app(argc, argv);
    return app.InitInstance();
}
