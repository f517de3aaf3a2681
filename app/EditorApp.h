#pragma once
// The application object: runs the editor window modally; the program ends when it closes.

#include <QApplication>

namespace tessera::gui {

class EditorApp : public QApplication {
    Q_OBJECT
  public:
    EditorApp(int& argc, char** argv);

    // Shows the editor window until it closes, with the file the command line names loaded;
    // returns the program's exit code.
    int InitInstance();

  private:
    // The command line as the system gave it, less what the window system took for itself.
    int& argc_;
    char** argv_;
};

}  // namespace tessera::gui
