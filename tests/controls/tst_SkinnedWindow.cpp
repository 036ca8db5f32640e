#include "CYButton.h"
#include "CYUiEntity.h"
#include "SkinImage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using Zone = CYUiEntity::HitZone;

// A dialog that records its hooks.
class ProbeDialog : public CYUiEntity {
public:
    int loads = 0;
    int layouts = 0;
    int paints = 0;
    bool fixedSize = true;
    QImage missing;

protected:
    void LoadSkinImages() override
    {
        ++loads;
        SetTitleAndSize(QStringLiteral("关于"), fixedSize ? 400 : 0, fixedSize ? 200 : 0);
        missing = SkinImage::LoadNamed(QStringLiteral("no_such_image.png"));
    }
    void LayoutControls() override { ++layouts; }
    void PaintContent(QPainter&) override
    {
        ++paints;
        DrawImagePart(missing, 0, 0, 10, 10, 0, 0, 10, 10); // draws nothing, no crash
        DrawTextAt(QStringLiteral("版本： 1.0.2.0"), 65, 130, Qt::black, 13, false);
    }
};

void SendMouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent ev(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons,
                   Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

void Drag(QWidget* w, const QPoint& from, const QPoint& delta)
{
    SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseMove, from + delta, Qt::NoButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, from + delta, Qt::LeftButton, Qt::NoButton);
}

QImage Strip(int sliceW, int h, const QList<QColor>& slices)
{
    QImage img(sliceW * slices.size(), h, QImage::Format_ARGB32);
    QPainter p(&img);
    for (int i = 0; i < slices.size(); ++i)
        p.fillRect(i * sliceW, 0, sliceW, h, slices[i]);
    return img;
}

} // namespace

class TestSkinnedWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void hitZones_data();
    void hitZones();
    void fixedDialogMovesByCaptionOnly();
    void resizableWindowRules();
    void hooksAndMissingImages();
    void captionBand_data();
    void captionBand();
    void buttonSlices_data();
    void buttonSlices();
    void buttonMissingImage();

private:
    QTemporaryDir m_skin;
};

void TestSkinnedWindow::initTestCase()
{
    QVERIFY(m_skin.isValid());
    SkinImage::SetFolder(m_skin.path());
    const QList<QColor> four{Qt::red, Qt::green, Qt::blue, Qt::gray};
    QVERIFY(Strip(20, 10, four).save(m_skin.filePath("four.png")));
    QVERIFY(Strip(20, 10, {Qt::red, Qt::green, Qt::blue}).save(m_skin.filePath("three.png")));
}

void TestSkinnedWindow::hitZones_data()
{
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<bool>("child");
    QTest::addColumn<QPoint>("at"); // negative coordinates count from the right/bottom
    QTest::addColumn<Zone>("expected");

    QTest::newRow("fixed left border") << false << false << QPoint(1, 100) << Zone::Nowhere;
    QTest::newRow("fixed corner") << false << false << QPoint(-5, -5) << Zone::Nowhere;
    QTest::newRow("fixed caption") << false << false << QPoint(200, 20) << Zone::Caption;
    QTest::newRow("fixed below caption") << false << false << QPoint(200, 40) << Zone::Client;
    QTest::newRow("resizable left") << true << false << QPoint(2, 300) << Zone::Left;
    QTest::newRow("resizable right") << true << false << QPoint(-2, 300) << Zone::Right;
    QTest::newRow("resizable top") << true << false << QPoint(300, 1) << Zone::Top;
    QTest::newRow("resizable bottom") << true << false << QPoint(300, -1) << Zone::Bottom;
    QTest::newRow("resizable top-left") << true << false << QPoint(8, 8) << Zone::TopLeft;
    QTest::newRow("resizable top-right") << true << false << QPoint(-9, 2) << Zone::TopRight;
    QTest::newRow("resizable bottom-left") << true << false << QPoint(1, -9) << Zone::BottomLeft;
    QTest::newRow("resizable bottom-right") << true << false << QPoint(-3, -3) << Zone::BottomRight;
    QTest::newRow("resizable caption") << true << false << QPoint(300, 31) << Zone::Caption;
    QTest::newRow("resizable client") << true << false << QPoint(300, 32) << Zone::Client;
}

void TestSkinnedWindow::hitZones()
{
    QFETCH(bool, resizable);
    QFETCH(bool, child);
    QFETCH(QPoint, at);
    QFETCH(Zone, expected);

    CYUiEntity w;
    w.InitSkin(resizable, child);
    if (!resizable)
        w.SetTitleAndSize(QString(), 400, 200);
    w.show();
    QPoint local = at;
    if (local.x() < 0)
        local.setX(w.width() + local.x());
    if (local.y() < 0)
        local.setY(w.height() + local.y());
    QCOMPARE(w.HitTest(w.mapToGlobal(local)), expected);
}

void TestSkinnedWindow::fixedDialogMovesByCaptionOnly()
{
    CYUiEntity w;
    w.InitSkin(false, false);
    w.SetTitleAndSize(QStringLiteral("反馈"), 440, 400);
    w.show();
    const QPoint start = w.pos();
    Drag(&w, QPoint(200, 15), QPoint(30, 20));
    QCOMPARE(w.pos(), start + QPoint(30, 20));
    Drag(&w, QPoint(200, 100), QPoint(30, 20)); // below the caption: nothing
    QCOMPARE(w.pos(), start + QPoint(30, 20));
    const QSize size = w.size();
    Drag(&w, QPoint(w.width() - 1, 200), QPoint(50, 0)); // border: not resizable
    QCOMPARE(w.size(), size);

    QWidget host;
    auto* panel = new CYUiEntity(&host);
    panel->InitSkin(false, true);
    panel->setGeometry(10, 10, 300, 200);
    host.resize(400, 300);
    host.show();
    panel->show();
    QVERIFY(!panel->isWindow());
    QCOMPARE(panel->HitTest(panel->mapToGlobal(QPoint(100, 10))), Zone::Client);
    Drag(panel, QPoint(100, 10), QPoint(30, 30));
    QCOMPARE(panel->pos(), QPoint(10, 10));
}

void TestSkinnedWindow::resizableWindowRules()
{
    ProbeDialog w;
    w.fixedSize = false;
    w.InitSkin(true, false);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(w.width(), std::max(int(0.8 * screen.width()), 1200));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int minWidth = std::min(1100, area.width());
    QCOMPARE(w.minimumSize(), QSize(minWidth, std::min(600, area.height())));
    w.show();
    const int layoutsBefore = w.layouts;

    // Dragging the right border narrower than the minimum stops at 1100.
    const QPoint right(w.width() - 1, w.height() / 2);
    Drag(&w, right, QPoint(-(w.width() - 500), 0));
    QCOMPARE(w.width(), minWidth);
    QVERIFY(w.layouts > layoutsBefore);

    // A double click on the caption maximises; a maximised window cannot be dragged.
    const QPoint caption(300, 15);
    SendMouse(&w, QEvent::MouseButtonDblClick, caption, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(w.IsMaximised());
    QCOMPARE(w.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    const QPoint maxPos = w.pos();
    Drag(&w, caption, QPoint(40, 40));
    QCOMPARE(w.pos(), maxPos);
    SendMouse(&w, QEvent::MouseButtonDblClick, caption, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!w.IsMaximised());
    QCOMPARE(w.width(), minWidth);

    // A window shown maximised from the start behaves the same: no dragging, and the caption's
    // double click restores it to its opening size.
    ProbeDialog opened;
    opened.fixedSize = false;
    opened.InitSkin(true, false);
    const QRect opening = opened.geometry();
    opened.ShowMaximised();
    QVERIFY(opened.IsMaximised());
    QCOMPARE(opened.geometry(), area);
    Drag(&opened, caption, QPoint(40, 40));
    QCOMPARE(opened.geometry(), area);
    SendMouse(&opened, QEvent::MouseButtonDblClick, caption, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!opened.IsMaximised());
    QCOMPARE(opened.geometry(), opening);

    // A fixed dialog ignores the double click.
    ProbeDialog fixed;
    fixed.show();
    SendMouse(&fixed, QEvent::MouseButtonDblClick, caption, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!fixed.IsMaximised());
}

void TestSkinnedWindow::hooksAndMissingImages()
{
    ProbeDialog w; // InitSkin runs on first show when the dialog did not call it
    QCOMPARE(w.loads, 0);
    w.grab(); // painting before the skin exists draws nothing
    QCOMPARE(w.paints, 0);
    w.show();
    QCOMPARE(w.loads, 1);
    QCOMPARE(w.size(), QSize(400, 200));
    QCOMPARE(w.Title(), QStringLiteral("关于"));
    QVERIFY(w.missing.isNull());
    const QImage shot = w.grab().toImage();
    QVERIFY(w.paints >= 1);
    // White body inside the one-pixel frame (no caption images in this skin folder).
    QCOMPARE(shot.pixelColor(0, 100), QColor(76, 111, 160));
    QCOMPARE(shot.pixelColor(200, 100), QColor(Qt::white));
    w.done(0);
    QVERIFY(!w.IsSkinReady());
}

void TestSkinnedWindow::captionBand_data()
{
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<bool>("child");
    QTest::addColumn<QColor>("bandColour");
    QTest::addColumn<QColor>("frameColour");
    const QColor blue(37, 130, 200);
    QTest::newRow("fixed dialog") << false << false << blue << QColor(76, 111, 160);
    QTest::newRow("resizable window") << true << false << QColor(Qt::white) << QColor(76, 111, 160);
    QTest::newRow("child panel") << false << true << QColor(Qt::white) << QColor(Qt::white);
}

void TestSkinnedWindow::captionBand()
{
    QFETCH(bool, resizable);
    QFETCH(bool, child);
    QFETCH(QColor, bandColour);
    QFETCH(QColor, frameColour);

    // Only the pixel at (1, 0) of the band image is used, stretched over the band.
    QTemporaryDir dir;
    QImage band(4, 33, QImage::Format_ARGB32);
    band.fill(Qt::red);
    band.setPixelColor(1, 0, QColor(37, 130, 200));
    QVERIFY(band.save(dir.filePath("top_bk.png")));
    SkinImage::SetFolder(dir.path());

    QWidget host;
    host.resize(700, 500);
    auto* w = new CYUiEntity(child ? &host : nullptr);
    std::unique_ptr<CYUiEntity> owned(child ? nullptr : w);
    w->InitSkin(resizable, child);
    if (!resizable)
        w->SetTitleAndSize(QStringLiteral("标题"), 300, 150);
    if (child)
        host.show();
    w->show();
    const QImage shot = w->grab().toImage();
    SkinImage::SetFolder(m_skin.path());
    QCOMPARE(shot.pixelColor(150, 1), bandColour);
    QCOMPARE(shot.pixelColor(w->width() - 2, 32), bandColour);
    QCOMPARE(shot.pixelColor(150, 33), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(0, 80), frameColour);
    QCOMPARE(shot.pixelColor(w->width() - 1, 80), frameColour);
}

void TestSkinnedWindow::buttonSlices_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<int>("states");
    QTest::addColumn<bool>("sticky");
    // e enter, p press, r release over the button, o release outside it, l leave, d disable
    QTest::addColumn<QString>("actions");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("shown"); // colour of the drawn slice, or transparent

    QTest::newRow("rest") << "four.png" << 4 << false << "" << 0 << QColor(Qt::red);
    QTest::newRow("hover") << "four.png" << 4 << false << "e" << 1 << QColor(Qt::green);
    QTest::newRow("pressed") << "four.png" << 4 << false << "ep" << 2 << QColor(Qt::blue);
    QTest::newRow("released under the pointer shows hover")
        << "four.png" << 4 << false << "epr" << 1 << QColor(Qt::green);
    QTest::newRow("released outside") << "four.png" << 4 << false << "epo" << 0 << QColor(Qt::red);
    QTest::newRow("leave") << "four.png" << 4 << false << "el" << 0 << QColor(Qt::red);
    QTest::newRow("sticky stays pressed")
        << "four.png" << 4 << true << "eprl" << 2 << QColor(Qt::blue);
    QTest::newRow("disabled shows fourth slice")
        << "four.png" << 4 << false << "d" << 0 << QColor(Qt::gray);
    QTest::newRow("three slices disabled shows nothing")
        << "three.png" << 3 << false << "d" << 0 << QColor(Qt::transparent);
}

void TestSkinnedWindow::buttonSlices()
{
    QFETCH(QString, image);
    QFETCH(int, states);
    QFETCH(bool, sticky);
    QFETCH(QString, actions);
    QFETCH(int, state);
    QFETCH(QColor, shown);

    QWidget host;
    host.resize(100, 100);
    auto* b = new CYButton(&host);
    b->SetImage(SkinImage::PathOf(image), states, sticky, false);
    b->MoveTo(5, 6);
    QCOMPARE(b->geometry(), QRect(5, 6, 20, 10));
    host.show();
    int clicks = 0;
    connect(b, &CYButton::clicked, [&] { ++clicks; });
    for (QChar a : actions) {
        if (a == 'e') {
            QEnterEvent ev(QPointF(3, 3), QPointF(3, 3), QPointF(b->mapToGlobal(QPoint(3, 3))));
            QApplication::sendEvent(b, &ev);
        } else if (a == 'p') {
            QTest::mousePress(b, Qt::LeftButton, {}, QPoint(3, 3));
        } else if (a == 'r') {
            QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(3, 3));
        } else if (a == 'o') {
            QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 60));
        } else if (a == 'l') {
            QEvent ev(QEvent::Leave);
            QApplication::sendEvent(b, &ev);
        } else if (a == 'd') {
            b->setEnabled(false);
        }
    }
    QCOMPARE(b->State(), state);
    if (actions.contains('r'))
        QCOMPARE(clicks, 1);
    QImage shot(b->size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    b->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(shot.pixelColor(10, 5), shown);
}

void TestSkinnedWindow::buttonMissingImage()
{
    CYButton b;
    b.SetImage(SkinImage::PathOf("nothing_here.png"), 4, false, true);
    b.setText(QStringLiteral("确定"));
    QCOMPARE(b.SliceWidth(), 0);
    QCOMPARE(b.MoveToGetRight(7, 8), 7);
    b.SetImage(SkinImage::PathOf("four.png"), 0); // a zero count never divides by zero
    QCOMPARE(b.SliceWidth(), 80);
    b.grab();
}

QTEST_MAIN(TestSkinnedWindow)
#include "tst_SkinnedWindow.moc"
