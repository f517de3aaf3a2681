// Draws the editor's banner (bitmap 129, and at twice the pixels for screens scaled 2x) and icon
// (128) into PNG files in the given folder, and the icon at each size of the desktop's icon theme
// into its icons/ folder.
// Run by the `tessera-art` build target; the PNGs it writes are committed under resources/.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The four tile colours, one per processor model.
const QColor kTileColours[] = {QColor(0x3f, 0xb8, 0xaf), QColor(0xf2, 0xb1, 0x34),
                               QColor(0xed, 0x6a, 0x5a), QColor(0x7f, 0xb7, 0xe8)};

void DrawTile(QPainter& p, QRectF r, const QColor& colour) {
    QLinearGradient shade(r.topLeft(), r.bottomRight());
    shade.setColorAt(0, colour.lighter(118));
    shade.setColorAt(1, colour.darker(112));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(r, r.width() * 0.14, r.height() * 0.14);
}

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient back(0, 0, 0, s);
    back.setColorAt(0, QColor(0x2c, 0x3e, 0x58));
    back.setColorAt(1, QColor(0x16, 0x22, 0x35));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(0, 0, s, s).adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03),
                      s * 0.18, s * 0.18);
    const qreal margin = s * 0.17;
    const qreal gap = s * 0.06;
    const qreal tile = (s - 2 * margin - gap) / 2;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const qreal x = margin + col * (tile + gap);
            const qreal y = margin + row * (tile + gap);
            DrawTile(p, QRectF(x, y, tile, tile), kTileColours[2 * row + col]);
        }
    }
    return image;
}

// The sizes desktops look for in the hicolor theme; the install rules take whatever is drawn.
constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Title and mosaic stay within this width; the rest is background for wider windows.
constexpr int kContentWidth = 680;

// The banner at `width` x `height` points, `scale` pixels to the point: the same picture at each
// scale, drawn for it rather than blown up.
QImage DrawBanner(int width, int height, int scale) {
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The window shows as much of the banner as it is wide: keep the right-hand part plain.
    QLinearGradient back(0, 0, kContentWidth, height);
    back.setColorAt(0, QColor(0x16, 0x22, 0x35));
    back.setColorAt(1, QColor(0x2f, 0x48, 0x66));
    p.fillRect(QRect(0, 0, width, height), back);

    // A loose mosaic on the left, thinning out towards the title.
    const qreal tile = height * 0.17;
    const qreal pitch = tile * 1.22;
    const int rows = 4;
    const qreal top = (height - (rows * pitch - (pitch - tile))) / 2;
    for (int col = 0; col < 7; ++col) {
        for (int row = 0; row < rows; ++row) {
            if ((col * 7 + row * 3) % 5 < col - 2) {
                continue;
            }
            QColor colour = kTileColours[(col + 2 * row) % 4];
            colour.setAlphaF(static_cast<float>(1.0 - col * 0.11));
            DrawTile(p, QRectF(top + col * pitch, top + row * pitch, tile, tile), colour);
        }
    }

    const qreal textLeft = top + 7 * pitch + height * 0.12;
    QFont title("DejaVu Sans");
    title.setPixelSize(static_cast<int>(height * 0.25));
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xf4, 0xf7, 0xfb));
    p.drawText(QPointF(textLeft, height * 0.47), "Corvane Configuration Editor");

    QFont models("DejaVu Sans");
    models.setPixelSize(static_cast<int>(height * 0.13));
    p.setFont(models);
    p.setPen(QColor(0x9f, 0xc4, 0xe8));
    p.drawText(QPointF(textLeft, height * 0.72),
               QString::fromUtf8("Alder \u00b7 Birch \u00b7 Cedar \u00b7 Damson"));

    p.setPen(QColor(0xff, 0xff, 0xff, 0x30));
    p.drawLine(QPointF(textLeft, height * 0.56),
               QPointF(kContentWidth - height * 0.2, height * 0.56));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessera-draw-art FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = DrawBanner(1200, 106, 1).save(folder + "/banner.png") &&
              DrawBanner(1200, 106, 2).save(folder + "/banner@2x.png") &&
              DrawIcon(256).save(folder + "/icon.png") && QDir(folder).mkpath("icons");
    for (const int size : kThemeIconSizes) {
        ok = ok && DrawIcon(size).save(folder + QString("/icons/tessera-%1.png").arg(size));
    }
    if (!ok) {
        std::fprintf(stderr, "tessera-draw-art: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
