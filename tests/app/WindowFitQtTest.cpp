// The real editor window on screens of the sizes and scales users have: on each, every control
// can be brought into view, the window with its frame fits, and the art is drawn for the scale.
// Offscreen, with four screens of the platform's own: 1280 x 1024 and 1024 x 768, each at scale
// 1 and 2 (QT_SCREEN_SCALE_FACTORS, the per-screen form of QT_SCALE_FACTOR).

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <set>

#include "PrivateXdgFolders.h"
#include "app/AboutDialog.h"
#include "app/EditorWindowDialog.h"
#include "app/FitToScreen.h"
#include "app/Resources.h"
#include "app/logic/ControlIds.h"
#include "app/logic/SerialPortLine.h"
#include "common/Messages.h"

namespace tessera::test {
namespace {

struct ScreenCase {
    const char* name;
    QSize pixels;
    int scale;
};

// The offscreen platform's screens, side by side, in this order.
const ScreenCase kScreens[] = {
    {"1280x1024 at 1x", {1280, 1024}, 1},
    {"1280x1024 at 2x", {1280, 1024}, 2},
    {"1024x768 at 1x", {1024, 768}, 1},
    {"1024x768 at 2x", {1024, 768}, 2},
};

// Writes the platform's screen configuration; call before the application is made.
bool UseTestScreens(const QTemporaryDir& dir) {
    QByteArray screens;
    QByteArray factors;
    int x = 0;
    for (const ScreenCase& screen : kScreens) {
        screens += QString(R"(%1{"name": "%2", "x": %3, "y": 0, "width": %4, "height": %5})")
                       .arg(screens.isEmpty() ? "" : ", ")
                       .arg(screen.name)
                       .arg(x)
                       .arg(screen.pixels.width())
                       .arg(screen.pixels.height())
                       .toUtf8();
        factors += (factors.isEmpty() ? "" : ";") + QByteArray::number(screen.scale);
        x += screen.pixels.width();
    }
    QFile config(dir.filePath("screens.json"));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, )"
                     R"("screens": [)" +
                     screens + "]}") < 0) {
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    qputenv("QT_SCREEN_SCALE_FACTORS", factors);
    qunsetenv("QT_SCALE_FACTOR");
    return true;
}

}  // namespace

class WindowFitQtTest : public QObject {
    Q_OBJECT

    PrivateXdgFolders xdg_;
    std::unique_ptr<gui::EditorWindowDialog> window_;
    QScreen* screen_ = nullptr;

    // Opens the window as the program does, on the screen that has the mouse pointer.
    void OpenOn(const QString& screenName) {
        screen_ = nullptr;
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->name() == screenName) {
                screen_ = screen;
            }
        }
        QVERIFY(screen_);
        // The offscreen platform keeps the pointer of all screens on the first, in its pixels.
        QScreen* first = QGuiApplication::primaryScreen();
        QCursor::setPos(first, screen_->geometry().topLeft() + QPoint(100, 100));
        window_ = std::make_unique<gui::EditorWindowDialog>(SerialPortLines());
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QCOMPARE(window_->screen(), screen_);
    }

    QScrollArea* Scroller() const { return window_->findChild<QScrollArea*>("windowScroller"); }

    // Where the control is on the screen, and where the window shows its content.
    static QRect OnScreen(const QWidget* widget, const QRect& rect) {
        return {widget->mapToGlobal(rect.topLeft()), rect.size()};
    }
    QRect Visible() const {
        const QWidget* viewport = Scroller()->viewport();
        return OnScreen(viewport, viewport->rect());
    }

    // What keeps `part` of the control out of view: outside the window's visible content or off
    // the screen's free area; empty when it is in view.
    QString OutOfView(const QWidget* control, const QRect& part) const {
        const QRect at = OnScreen(control, part);
        const QString where = QString("%1 at %2,%3 %4x%5")
                                  .arg(control->property("controlId").toInt())
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(at.width())
                                  .arg(at.height());
        if (!Visible().contains(at)) {
            return where + " is scrolled out of view";
        }
        if (!screen_->availableGeometry().contains(at)) {
            return where + " is off the screen";
        }
        return {};
    }

    static void AddScreenRows() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("scale");
        for (const ScreenCase& screen : kScreens) {
            QTest::newRow(screen.name) << QString(screen.name) << screen.scale;
        }
    }

  private slots:
    void initTestCase() {
        QVERIFY(xdg_.Take());
        QCOMPARE(QGuiApplication::screens().size(), std::size(kScreens));
    }

    void cleanup() { window_.reset(); }

    // The window's size and whether it scrolls, with a scroll bar's extent of 10.
    void fittedSizeLeavesRoomForTheScrollBars_data() {
        QTest::addColumn<QSize>("whole");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("fits") << QSize(700, 500) << QSize(700, 500) << QSize(700, 500);
        QTest::newRow("too tall") << QSize(700, 500) << QSize(800, 400) << QSize(710, 400);
        QTest::newRow("too wide") << QSize(700, 500) << QSize(600, 600) << QSize(600, 510);
        QTest::newRow("both") << QSize(700, 500) << QSize(600, 400) << QSize(600, 400);
        QTest::newRow("too tall, then too wide for the bar")
            << QSize(700, 500) << QSize(705, 400) << QSize(705, 400);
        QTest::newRow("too wide, then too tall for the bar")
            << QSize(700, 500) << QSize(600, 505) << QSize(600, 505);
    }
    void fittedSizeLeavesRoomForTheScrollBars() {
        QFETCH(QSize, whole);
        QFETCH(QSize, room);
        QFETCH(QSize, fitted);
        QCOMPARE(gui::FittedSize(whole, room, QSize(10, 10)), fitted);
    }

    void windowAndFrameFitTheScreen_data() { AddScreenRows(); }
    void windowAndFrameFitTheScreen() {
        QFETCH(QString, screen);
        QFETCH(int, scale);
        OpenOn(screen);
        QCOMPARE(window_->devicePixelRatioF(), scale);
        const QRect free = screen_->availableGeometry();
        QVERIFY2(free.contains(window_->frameGeometry()),
                 qPrintable(QString("frame %1,%2 %3x%4")
                                .arg(window_->frameGeometry().x())
                                .arg(window_->frameGeometry().y())
                                .arg(window_->frameGeometry().width())
                                .arg(window_->frameGeometry().height())));
        const QWidget* content = Scroller()->widget();
        // The layout keeps the size it asks for on every screen; only the window around it fits.
        QCOMPARE(content->size(), content->sizeHint());
        const bool scrolls = Scroller()->horizontalScrollBar()->isVisible() ||
                             Scroller()->verticalScrollBar()->isVisible();
        if (scale == 1) {
            // These screens have room: the window is the layout, as it always was.
            QVERIFY(!scrolls);
            QCOMPARE(window_->size(), content->size());
            QCOMPARE(Scroller()->viewport()->size(), content->size());
        } else {
            // 714 x 518 points or so do not fit 640 x 512 or 512 x 384 with a frame.
            QVERIFY(scrolls);
            QVERIFY(window_->width() < content->width() || window_->height() < content->height());
        }
        // Fixed, as the window always was: the user does not resize it.
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
    }

    // Every control of the template that takes the focus is scrolled into view whole when it
    // gets it: by Tab, which walks them all, and by the window's logic.
    void eachControlComesIntoViewWithTheFocus_data() { AddScreenRows(); }
    void eachControlComesIntoViewWithTheFocus() {
        QFETCH(QString, screen);
        OpenOn(screen);
        std::set<int> focusable = {ctl::kLoad,   ctl::kSave, ctl::kDownload,     ctl::kUpload,
                                   ctl::kImport, ctl::kExit, ctl::kImportExecute};
        focusable.insert(ctl::kCopyCheckBox.begin(), ctl::kCopyCheckBox.end());
        focusable.insert(ctl::kDestinationField.begin(), ctl::kDestinationField.end());
        for (const int id : focusable) {
            window_->EnableControl(id, true);  // as after a load and an import
        }
        window_->FocusControl(ctl::kLoad);
        std::set<int> reached;
        for (std::size_t press = 0; press < 2 * focusable.size(); ++press) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            const QVariant id = focus->property("controlId");
            QVERIFY2(id.isValid(), qPrintable("Tab stopped on " + focus->objectName()));
            reached.insert(id.toInt());
            const QString outOfView = OutOfView(focus, focus->rect());
            QVERIFY2(outOfView.isEmpty(), qPrintable("by Tab: " + outOfView));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(reached, focusable);
        // The logic's own focusing (Load at start, a destination field an import asks about),
        // from whichever corner the user has scrolled to.
        for (const bool fromEnd : {true, false}) {
            for (const int id : focusable) {
                for (QScrollBar* bar :
                     {Scroller()->horizontalScrollBar(), Scroller()->verticalScrollBar()}) {
                    bar->setValue(fromEnd ? bar->maximum() : bar->minimum());
                }
                window_->FocusControl(id);
                QCOMPARE(QApplication::focusWidget(), window_->Control(id));
                const QString outOfView =
                    OutOfView(window_->Control(id), window_->Control(id)->rect());
                QVERIFY2(outOfView.isEmpty(), qPrintable("by the logic: " + outOfView));
            }
        }
    }

    // What takes no focus can be scrolled to: the status line's text and both summaries.
    void statusAndSummariesCanBeScrolledTo_data() { AddScreenRows(); }
    void statusAndSummariesCanBeScrolledTo() {
        QFETCH(QString, screen);
        OpenOn(screen);
        window_->SetItemText(ctl::kStatusLine, msg::kStatusDownloadStart);  // the longest
        for (const int id : {ctl::kStatusLine, ctl::kImportedSummary, ctl::kLocalSummary}) {
            auto* label = qobject_cast<QLabel*>(window_->Control(id));
            QVERIFY(label);
            // The status line runs the window's width; what is read is its text.
            const QRect part =
                id == ctl::kStatusLine
                    ? QRect(label->contentsRect().topLeft(),
                            QSize(label->fontMetrics().horizontalAdvance(label->text()),
                                  label->fontMetrics().height()))
                    : label->rect();
            const QPoint at = label->mapTo(Scroller()->widget(), part.topLeft());
            // As a user drags the scroll bars: to the part's left and top, as far as they go.
            Scroller()->horizontalScrollBar()->setValue(at.x());
            Scroller()->verticalScrollBar()->setValue(at.y());
            const QString outOfView = OutOfView(label, part);
            QVERIFY2(outOfView.isEmpty(), qPrintable(outOfView));
        }
    }

    // The banner has as many pixels as the screen shows for its size in points, which stays.
    void artIsDrawnForTheScreensScale_data() { AddScreenRows(); }
    void artIsDrawnForTheScreensScale() {
        QFETCH(QString, screen);
        QFETCH(int, scale);
        OpenOn(screen);
        auto* banner = window_->findChild<QLabel*>("banner");
        QVERIFY(banner);
        const QPixmap art = banner->pixmap();
        QCOMPARE(art.devicePixelRatio(), scale);
        QCOMPARE(art.deviceIndependentSize(), QSizeF(1200, 106));
        QCOMPARE(art.size(), QSize(1200, 106) * scale);
        QCOMPARE(banner->height(), 106);
        // The About box's icon: 48 points of drawn pixels, none blown up.
        gui::AboutDialog about(window_.get());
        auto* icon = about.findChild<QLabel*>("icon");
        QVERIFY(icon);
        const qreal ratio = qApp->devicePixelRatio();
        QCOMPARE(icon->pixmap().devicePixelRatio(), ratio);
        QCOMPARE(icon->pixmap().size(), QSize(48, 48) * ratio);
    }
};

}  // namespace tessera::test

int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (!dir.isValid() || !tessera::test::UseTestScreens(dir)) {
        return 1;
    }
    QApplication app(argc, argv);
    tessera::test::WindowFitQtTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "WindowFitQtTest.moc"
