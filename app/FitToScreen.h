#pragma once
// Keeps a window whose layout has a fixed size within the screen it is on: where the screen, at
// its scale, has less room than the layout needs, the window takes the room there is and its
// content scrolls, and the control that takes the keyboard focus is scrolled into view.

#include <QMargins>
#include <QSize>

class QScrollArea;
class QWidget;

namespace tessera::gui {

// Moves `window`'s layout, with its controls, into a scroll area that fills the window, and sizes
// the window to the layout, or to the room its screen leaves when that is less. Call once, after
// the window's controls are set up; the window fits itself again when it is shown, when it moves
// to another screen and when its layout changes size. Returns the scroll area.
QScrollArea* FitToScreen(QWidget* window);

// The window size that shows `whole` in `room`: `whole` itself when it fits, else the room there
// is, with a scroll bar of `bar` pixels across each direction that has to scroll.
QSize FittedSize(QSize whole, QSize room, QSize bar);

// The room a window manager's frame takes around a window: what the frame has where it is known,
// and at least the borders and title bar of a usual frame, so a window not yet framed fits too.
QMargins FrameRoom(QMargins known);

}  // namespace tessera::gui
