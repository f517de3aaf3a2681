// tessera: the editor window for Corvane video processor configurations.

#include "app/EditorApp.h"
#include "app/InfoOptions.h"

int main(int argc, char** argv) {
    if (const auto exitCode = tessera::gui::AnswerInfoOptions(argc, argv)) {
        return *exitCode;
    }
    tessera::gui::EditorApp app(argc, argv);
    return app.InitInstance();
}
