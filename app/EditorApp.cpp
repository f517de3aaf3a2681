#include "app/EditorApp.h"

#include <QIcon>

#include "app/EditorWindowDialog.h"
#include "app/Resources.h"
#include "common/Messages.h"

namespace tessera::gui {

EditorApp::EditorApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(msg::kAppName);
    setApplicationVersion("1.1");
    InitResources();
    setWindowIcon(QIcon(kIconResource));
}

int EditorApp::InitInstance() {
    EditorWindowDialog window(BuiltInEditorCommands());
    window.exec();
    return 0;
}

}  // namespace tessera::gui
