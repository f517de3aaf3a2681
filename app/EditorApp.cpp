/*
 * Sets the application's name, version, resources and icon at construction; InitInstance then
 * parses the command line and either prints and exits or runs the editor window modally.
 */
#include "app/EditorApp.h"

#include <QIcon>
#include <cstdio>

#include "app/EditorWindowDialog.h"
#include "app/Resources.h"
#include "app/StandardIcons.h"
#include "app/logic/SerialPortLine.h"
#include "app/logic/StartArguments.h"
#include "common/Messages.h"
#include "common/Version.h"

namespace tessera::gui {

EditorApp::EditorApp(int& argc, char** argv) : QApplication(argc, argv), argc_(argc), argv_(argv) {
    setApplicationName(msg::kAppName);
    setApplicationVersion(kVersion);
    InitResources();
    KeepStandardIcons();
    setWindowIcon(QIcon(kIconResource));
}

int EditorApp::InitInstance() {
    const StartArguments start = ParseStartArguments({argv_, argv_ + argc_});
    // An exit code from parsing ends the program here, after printing the parser's output and
    // error texts.
    if (start.exitCode) {
        std::fputs(start.output.c_str(), stdout);
        std::fputs(start.error.c_str(), stderr);
        return *start.exitCode;
    }
    EditorWindowDialog window(SerialPortLines());
    if (start.file) {
        window.OpenAtStart(*start.file);
    }
    window.exec();
    return 0;
}

}  // namespace tessera::gui
