#include "app/Resources.h"

#include <QEvent>
#include <QLabel>
#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterTesseraResources() {
    Q_INIT_RESOURCE(tessera);
}

namespace tessera::gui {
namespace {

// Puts the banner for its screen on the label when the window shows and when it changes screen:
// before the window is shown its screen is only a guess.
class BannerOnScreen : public QObject {
  public:
    explicit BannerOnScreen(QLabel* label) : QObject(label), label_(label) {
        label_->installEventFilter(this);
        Show();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)) {
            Show();
        }
        return false;
    }

  private:
    void Show() {
        const QPixmap banner = BannerPixmap(label_->devicePixelRatioF());
        if (label_->pixmap().devicePixelRatio() != banner.devicePixelRatio()) {
            label_->setPixmap(banner);
        }
    }

    QLabel* label_;
};

}  // namespace

void InitResources() {
    static const bool registered = [] {
        RegisterTesseraResources();
        return true;
    }();
    (void)registered;
}

QPixmap BannerPixmap(qreal devicePixelRatio) {
    InitResources();
    if (devicePixelRatio <= 1.0) {
        return QPixmap(kBannerResource);
    }
    QPixmap banner(kBanner2xResource);
    banner.setDevicePixelRatio(2.0);
    return banner;
}

void ShowBanner(QLabel* label) {
    new BannerOnScreen(label);
}

}  // namespace tessera::gui
