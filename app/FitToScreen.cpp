#include "app/FitToScreen.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace tessera::gui {
namespace {

// Borders and title bar of a usual window frame, in logical pixels: the frame is not known
// before the window manager has put the window into one.
constexpr QMargins kUsualFrame(8, 36, 8, 8);

// How far a control scrolled into view stays from the edge of the visible part.
constexpr int kFocusMargin = 8;

// Lives as long as the scroll area: the window outlives both, the content may go first.
class ScreenFit : public QObject {
  public:
    ScreenFit(QWidget* window, QScrollArea* area)
        : QObject(area), window_(window), area_(area), content_(area->widget()) {
        window_->installEventFilter(this);
        content_->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { ShowControl(now); });
        Fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            // Before the dialog places itself on showing, so it centres the fitted size.
            case QEvent::Show:
            case QEvent::ScreenChangeInternal:
            case QEvent::Move:  // the window manager has framed the window: its frame is known
                if (watched == window_) {
                    Fit();
                }
                break;
            case QEvent::Resize:
                if (watched == content_) {
                    Fit();
                }
                break;
            default:
                break;
        }
        return false;
    }

  private:
    QMargins Frame() const {
        const QWindow* handle = window_->windowHandle();
        return FrameRoom(handle != nullptr ? handle->frameMargins() : QMargins());
    }

    void Fit() {
        if (content_ == nullptr) {
            return;
        }
        content_->layout()->activate();
        QScreen* screen = window_->screen();
        if (screen == nullptr) {
            window_->setFixedSize(content_->size());
            return;
        }
        if (screen != watched_) {
            // A new resolution or a panel taking room changes what the window can have.
            disconnect(roomChanged_);
            roomChanged_ =
                connect(screen, &QScreen::availableGeometryChanged, this, [this] { Fit(); });
            watched_ = screen;
        }
        const QSize room = screen->availableGeometry().size().shrunkBy(Frame());
        const QSize bar(area_->verticalScrollBar()->sizeHint().width(),
                        area_->horizontalScrollBar()->sizeHint().height());
        window_->setFixedSize(FittedSize(content_->size(), room, bar));
    }

    // Scrolls so that the whole of a control of the window's content is in view.
    void ShowControl(QWidget* control) {
        if (control == nullptr || content_ == nullptr || !content_->isAncestorOf(control)) {
            return;
        }
        const QRect at(control->mapTo(content_, QPoint(0, 0)), control->size());
        area_->ensureVisible(at.center().x(), at.center().y(), at.width() / 2 + kFocusMargin,
                             at.height() / 2 + kFocusMargin);
    }

    QWidget* window_;
    QScrollArea* area_;
    QPointer<QWidget> content_;
    QPointer<QScreen> watched_;  // the screen whose free area the window is fitted to
    QMetaObject::Connection roomChanged_;
};

}  // namespace

QSize FittedSize(QSize whole, QSize room, QSize bar) {
    bool across = whole.width() > room.width();
    bool down = whole.height() > room.height();
    // A scroll bar in one direction takes room from the other.
    across = across || (down && whole.width() + bar.width() > room.width());
    down = down || (across && whole.height() + bar.height() > room.height());
    return {across ? room.width() : whole.width() + (down ? bar.width() : 0),
            down ? room.height() : whole.height() + (across ? bar.height() : 0)};
}

QMargins FrameRoom(QMargins known) {
    return {std::max(known.left(), kUsualFrame.left()), std::max(known.top(), kUsualFrame.top()),
            std::max(known.right(), kUsualFrame.right()),
            std::max(known.bottom(), kUsualFrame.bottom())};
}

QScrollArea* FitToScreen(QWidget* window) {
    // Made in the window, so the controls stay in its focus chain, in their order.
    auto* content = new QWidget(window);
    content->setObjectName("windowContent");
    QLayout* layout = window->layout();
    content->setLayout(layout);  // takes the layout, and the controls in it, from the window
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* area = new QScrollArea(window);
    area->setObjectName("windowScroller");
    area->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab: the controls inside scroll themselves into view.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(content);

    auto* whole = new QVBoxLayout(window);
    whole->setContentsMargins(QMargins());
    whole->setSpacing(0);
    whole->setSizeConstraint(QLayout::SetNoConstraint);
    whole->addWidget(area);

    new ScreenFit(window, area);
    return area;
}

}  // namespace tessera::gui
