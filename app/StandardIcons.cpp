#include "app/StandardIcons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QTimer>
#include <array>
#include <cstddef>

namespace tessera::gui {
namespace {

// What a file dialog asks for as it is made (its tool buttons, and our plain file icons), then
// what the message boxes show.
constexpr std::array kReadAhead{
    QStyle::SP_ArrowBack,
    QStyle::SP_ArrowForward,
    QStyle::SP_FileDialogToParent,
    QStyle::SP_FileDialogNewFolder,
    QStyle::SP_FileDialogListView,
    QStyle::SP_FileDialogDetailedView,
    QStyle::SP_DirIcon,
    QStyle::SP_FileIcon,
    QStyle::SP_DriveHDIcon,
    QStyle::SP_ComputerIcon,
    QStyle::SP_MessageBoxInformation,
    QStyle::SP_MessageBoxWarning,
    QStyle::SP_MessageBoxCritical,
    QStyle::SP_MessageBoxQuestion,
};

class KeepingStyle final : public QProxyStyle {
  public:
    // The base is made anew by its key: the application deletes its present style when it takes
    // this one.
    explicit KeepingStyle(const QString& base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // An option may ask for a state or a direction of its own: those are not kept. Without
        // one, the icon depends only on which it is and on the application's direction.
        if (option != nullptr) {
            return QProxyStyle::standardIcon(which, option, widget);
        }
        const int key = static_cast<int>(which) * 2 + (QGuiApplication::isRightToLeft() ? 1 : 0);
        const auto kept = kept_.constFind(key);
        if (kept != kept_.constEnd()) {
            return *kept;
        }
        QIcon icon = QProxyStyle::standardIcon(which, nullptr, widget);
        kept_.insert(key, icon);
        return icon;
    }

  private:
    // By which icon, and whether the application runs right to left.
    mutable QHash<int, QIcon> kept_;
};

// The timers are the context's: none fires once it is gone.
void ReadFrom(QObject* context, std::size_t next) {
    if (next >= kReadAhead.size()) {
        return;
    }
    auto* style = dynamic_cast<KeepingStyle*>(QApplication::style());
    if (style == nullptr) {
        return;
    }
    style->standardIcon(kReadAhead[next], nullptr, nullptr);
    QTimer::singleShot(0, context, [context, next] { ReadFrom(context, next + 1); });
}

}  // namespace

void KeepStandardIcons() {
    if (dynamic_cast<KeepingStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new KeepingStyle(QApplication::style()->name()));
    }
}

void ReadStandardIconsAhead(QObject* context, int afterMs) {
    QTimer::singleShot(afterMs, context, [context] { ReadFrom(context, 0); });
}

}  // namespace tessera::gui
