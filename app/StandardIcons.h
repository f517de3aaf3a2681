#pragma once
// The style's standard icons (folder, file, arrows, the message boxes' signs), each read once and
// kept for the program's life. The stock styles decode every picture of such an icon each time one
// is asked for, and a file dialog asks for ten while it is made: most of the time its opening kept
// the GUI thread busy.

#include <QObject>

namespace tessera::gui {

// Puts the keeping in front of the application's style, which otherwise stays as it was. Once,
// after the QApplication is made and before any window.
void KeepStandardIcons();

// Reads ahead the icons the file dialogs and message boxes ask for, one each turn of the event
// loop, so that no turn is long; the first waits `afterMs`, for the window to be drawn. Ends with
// `context`; does nothing unless KeepStandardIcons() came first.
void ReadStandardIconsAhead(QObject* context, int afterMs);

}  // namespace tessera::gui
