#pragma once
// The banner and icon compiled into the program from resources/tessera.qrc.

#include <QPixmap>

class QLabel;

namespace tessera::gui {

inline constexpr const char* kBannerResource = ":/tessera/banner.png";
// The same banner drawn at twice the pixels, for screens that show more than one pixel a point.
inline constexpr const char* kBanner2xResource = ":/tessera/banner@2x.png";
inline constexpr const char* kIconResource = ":/tessera/icon.png";

// Registers the compiled resources; a static library's registration is not pulled in by itself.
void InitResources();

// The banner for a screen of `devicePixelRatio`, at the same size in points whatever the ratio:
// above 1 it is the banner drawn at twice the pixels, shrunk where needed, never blown up.
QPixmap BannerPixmap(qreal devicePixelRatio);

// Shows the banner on `label` at the pixel ratio of its window's screen, and again whenever the
// window moves to another screen.
void ShowBanner(QLabel* label);

}  // namespace tessera::gui
