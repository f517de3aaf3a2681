// tessera: the editor window for Corvane video processor configurations.

#include "app/EditorApp.h"

int main(int argc, char** argv) {
    tessera::gui::EditorApp app(argc, argv);
    return app.InitInstance();
}
