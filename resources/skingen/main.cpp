// Draws the skin image set. Run with the output root: it writes <root>/skin/*.png and
// <root>/bitmaps/*.png. The committed images come from this program, so the look can be
// changed here and regenerated.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <functional>

namespace {

const QColor kBlue(37, 130, 200);
const QColor kSteel(76, 111, 160);
const QColor kBlueLight(64, 152, 220);
const QColor kBlueDark(26, 102, 162);
const QColor kDisabled(188, 196, 206);

QImage NewImage(int w, int h, QColor fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Writes the images under one output root and counts the files it could not write.
struct SkinWriter {
    QString root;
    int failures = 0;

    void Save(const QString& sub, const QString& name, const QImage& img)
    {
        QDir().mkpath(root + "/" + sub);
        const QString path = root + "/" + sub + "/" + name;
        if (!img.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
};

// A strip of equal-width state slices: normal, hovered, pressed, disabled.
using SliceFn = std::function<void(QPainter&, const QRect&, int state)>;

QImage Strip(int sliceW, int h, int states, const SliceFn& draw)
{
    QImage img = NewImage(sliceW * states, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < states; ++s)
        draw(p, QRect(s * sliceW, 0, sliceW, h), s);
    return img;
}

QColor StateFill(int state)
{
    switch (state) {
    case 1:
        return kBlueLight;
    case 2:
        return kBlueDark;
    case 3:
        return kDisabled;
    default:
        return kBlue;
    }
}

// Rounded blue button body with a soft top highlight; the caption is drawn by the button.
void ButtonBody(QPainter& p, const QRect& r, int state, QColor base = QColor())
{
    QColor fill = base.isValid() ? (state == 1   ? base.lighter(112)
                                    : state == 2 ? base.darker(118)
                                    : state == 3 ? kDisabled
                                                 : base)
                                 : StateFill(state);
    QRectF body = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, fill.lighter(state == 2 ? 100 : 110));
    g.setColorAt(1, fill);
    p.setPen(QPen(fill.darker(125), 1));
    p.setBrush(g);
    p.drawRoundedRect(body, 3, 3);
}

// Caption-band glyph buttons: transparent at rest, a light wash on hover, darker when pressed.
void GlyphBack(QPainter& p, const QRect& r, int state, bool closeButton)
{
    if (state == 1)
        p.fillRect(r, closeButton ? QColor(226, 72, 72) : QColor(255, 255, 255, 48));
    else if (state == 2)
        p.fillRect(r, closeButton ? QColor(190, 48, 48) : QColor(0, 0, 0, 40));
}

QPen GlyphPen(int state, qreal width = 1.6)
{
    QColor c = state == 3 ? QColor(255, 255, 255, 110) : QColor(Qt::white);
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void DrawClose(QPainter& p, const QRect& r, int state, int half)
{
    GlyphBack(p, r, state, true);
    p.setPen(GlyphPen(state));
    const QPointF c = QRectF(r).center();
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
}

void MakeCaption(SkinWriter& out)
{
    // Caption band: the pixel at (1, 0) is stretched over the band, the height sets its depth.
    QImage band = NewImage(4, 33, kBlue);
    out.Save("skin", "top_bk.png", band);

    QImage logo = NewImage(18, 18);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11.5, 11.5), QPointF(15.5, 15.5));
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    }
    out.Save("skin", "top_logo.png", logo);

    out.Save("skin", "top_close.png",
             Strip(30, 30, 4, [](QPainter& p, const QRect& r, int s) { DrawClose(p, r, s, 5); }));
    out.Save("skin", "main_close.png",
             Strip(36, 32, 4, [](QPainter& p, const QRect& r, int s) { DrawClose(p, r, s, 6); }));

    auto glyphButton = [](const std::function<void(QPainter&, const QRectF&)>& glyph) {
        return Strip(28, 26, 4, [glyph](QPainter& p, const QRect& r, int s) {
            GlyphBack(p, r, s, false);
            p.setPen(GlyphPen(s));
            p.setBrush(Qt::NoBrush);
            glyph(p, QRectF(r).adjusted(8, 7, -8, -7));
        });
    };
    out.Save("skin", "top_min.png", glyphButton([](QPainter& p, const QRectF& g) {
                 p.drawLine(QPointF(g.left(), g.bottom() - 2), QPointF(g.right(), g.bottom() - 2));
             }));
    out.Save("skin", "top_max.png", glyphButton([](QPainter& p, const QRectF& g) {
                 p.drawRect(g.adjusted(0, 0, 0, -1));
             }));
    out.Save("skin", "top_normal.png", glyphButton([](QPainter& p, const QRectF& g) {
                 QRectF back = g.adjusted(3, 0, 0, -4);
                 QRectF front = g.adjusted(0, 3, -3, -1);
                 p.drawLine(back.topLeft(), back.topRight());
                 p.drawLine(back.topRight(), back.bottomRight());
                 p.drawRect(front);
             }));
    out.Save("skin", "top_menu.png", glyphButton([](QPainter& p, const QRectF& g) {
                 for (int i = 0; i < 3; ++i) {
                     qreal y = g.top() + 1 + i * (g.height() - 3) / 2.0;
                     p.drawLine(QPointF(g.left(), y), QPointF(g.right(), y));
                 }
             }));
    out.Save("skin", "top_feedback.png", glyphButton([](QPainter& p, const QRectF& g) {
                 QRectF env = g.adjusted(-1, 1, 1, 0);
                 p.drawRect(env);
                 p.drawLine(env.topLeft(), QPointF(env.center().x(), env.center().y() + 1));
                 p.drawLine(env.topRight(), QPointF(env.center().x(), env.center().y() + 1));
             }));
}

void MakeButtons(SkinWriter& out)
{
    auto plain = [](QColor base) {
        return [base](QPainter& p, const QRect& r, int s) { ButtonBody(p, r, s, base); };
    };
    // The main window puts its bottom buttons 25 pixels above the upper promotion line and the
    // "新增模板" button into a 25-pixel header line: no taller than that, or they overlap.
    out.Save("skin", "btn_tongyong.png", Strip(88, 25, 4, plain(kBlue)));
    out.Save("skin", "btn_import.png", Strip(64, 22, 4, plain(kSteel)));
    out.Save("skin", "btn_KSTC.png", Strip(128, 25, 4, plain(kBlue)));
    out.Save("skin", "btn_insert.png", Strip(72, 20, 4, plain(kBlue)));

    // "new word" buttons in the word-list captions: small, with a plus sign of their own.
    out.Save("skin", "btn_insertmoban.png",
             Strip(24, 24, 4, [](QPainter& p, const QRect& r, int s) {
                 ButtonBody(p, r.adjusted(2, 2, -2, -2), s);
                 p.setPen(GlyphPen(s, 2));
                 QPointF c = QRectF(r).center();
                 p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
                 p.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
             }));

    // Collapse/expand toggles of the template panels: 3 slices of 16 x 16 in front of the group
    // label, chevron up (shown panel, "收缩") or down (hidden panel, "展开").
    auto toggle = [](bool up) {
        return Strip(16, 16, 3, [up](QPainter& p, const QRect& r, int s) {
            const QColor back = s == 1 ? QColor(222, 236, 250) : QColor(200, 222, 244);
            p.setPen(QPen(QColor(170, 200, 230)));
            p.setBrush(back);
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            QPen pen(kBlue, 1.6);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            const QPointF c = QRectF(r).center();
            const qreal d = up ? -1 : 1;
            p.drawLine(c + QPointF(-4, -2 * d), c + QPointF(0, 2 * d));
            p.drawLine(c + QPointF(0, 2 * d), c + QPointF(4, -2 * d));
        });
    };
    for (const char* panel : {"ask", "normal", "custom"}) {
        out.Save("skin", QString("btn_%1_shensuo1.png").arg(panel), toggle(true));
        out.Save("skin", QString("btn_%1_shensuo.png").arg(panel), toggle(false));
    }
}

void MakeMainWindowParts(SkinWriter& out)
{
    QImage top = NewImage(8, 35);
    {
        QPainter p(&top);
        QLinearGradient g(0, 0, 0, 35);
        g.setColorAt(0, kBlue.lighter(108));
        g.setColorAt(1, kBlue);
        p.fillRect(top.rect(), g);
    }
    out.Save("skin", "main_top_bk.png", top);

    // Status bar: the caption blue, so that the white status and version texts stand out.
    auto statusBand = [](int w) {
        QImage band = NewImage(w, 28);
        QPainter p(&band);
        QLinearGradient g(0, 0, 0, 28);
        g.setColorAt(0, kBlue);
        g.setColorAt(1, kBlueDark);
        p.fillRect(band.rect(), g);
        return band;
    };
    out.Save("skin", "main_bottom.png", statusBand(8));

    QImage grip = statusBand(20);
    {
        QPainter p(&grip);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 170));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j)
                p.drawRect(15 - j * 4, 23 - (2 - i) * 4, 2, 2);
    }
    out.Save("skin", "main_bottom_right.png", grip);

    // Strip behind captions: a light blue band; pixel (2, 1) is used as a flat fill.
    QImage bg = NewImage(4, 44);
    {
        QPainter p(&bg);
        p.fillRect(bg.rect(), QColor(234, 243, 251));
        p.setPen(QColor(206, 222, 240));
        p.drawLine(0, 43, 3, 43);
    }
    out.Save("skin", "bg.png", bg);

    QImage laba = NewImage(18, 18);
    {
        QPainter p(&laba);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        QPainterPath horn;
        horn.moveTo(2, 6.5);
        horn.lineTo(6, 6.5);
        horn.lineTo(10.5, 2.5);
        horn.lineTo(10.5, 15.5);
        horn.lineTo(6, 11.5);
        horn.lineTo(2, 11.5);
        horn.closeSubpath();
        p.drawPath(horn);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kBlue, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(8, 5, 6, 8), -50 * 16, 100 * 16);
        p.drawArc(QRectF(8, 2, 9, 14), -50 * 16, 100 * 16);
    }
    out.Save("skin", "laba.png", laba);
}

void MakeDialogParts(SkinWriter& out)
{
    QImage line = NewImage(300, 1, QColor(212, 212, 212));
    out.Save("skin", "line.png", line);

    // Four 6 x 6 quarter-circle corners (top-left, top-right, bottom-left, bottom-right).
    QImage corner = NewImage(12, 12);
    {
        QPainter p(&corner);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kSteel, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    }
    out.Save("skin", "corner.png", corner);

    QImage head = NewImage(348, 140);
    {
        QPainter p(&head);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 348, 140);
        g.setColorAt(0, kBlue);
        g.setColorAt(1, kSteel);
        p.fillRect(head.rect(), g);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 26));
        p.drawEllipse(QPointF(300, 20), 90, 90);
        p.drawEllipse(QPointF(40, 150), 70, 70);
        p.setBrush(QColor(255, 255, 255, 16));
        p.drawEllipse(QPointF(180, 120), 120, 40);
    }
    out.Save("skin", "top_bg_logo.png", head);

    auto wide = [](QPainter& p, const QRect& r, int s) { ButtonBody(p, r, s); };
    out.Save("skin", "mvk_login_button2.png", Strip(176, 38, 4, wide));
    // Busy strip of the sign-in button: three slices with a row of dots.
    out.Save("skin", "loging.png", Strip(176, 38, 3, [](QPainter& p, const QRect& r, int s) {
                 ButtonBody(p, r, 0, kSteel);
                 p.setPen(Qt::NoPen);
                 for (int i = 0; i < 3; ++i) {
                     p.setBrush(i == s ? QColor(Qt::white) : QColor(255, 255, 255, 110));
                     p.drawEllipse(QPointF(r.center().x() - 12 + i * 12, r.center().y() + 1), 3, 3);
                 }
             }));

    // Progress bar: empty left end 0-3, track column 5, right end 16-19; filled left end
    // 20-23 and filled body 28-31, cut from row 1 down.
    const int h = 14;
    QImage bar = NewImage(32, h);
    {
        QPainter p(&bar);
        const QColor edge(190, 204, 222), track(241, 245, 250);
        for (int x : {0, 1, 2, 3, 5, 16, 17, 18, 19})
            p.fillRect(x, 0, 1, h, track);
        p.setPen(edge);
        p.drawLine(0, 0, 0, h - 1);
        p.drawLine(19, 0, 19, h - 1);
        for (int x : {0, 1, 2, 3, 5, 16, 17, 18, 19}) {
            p.drawPoint(x, 0);
            p.drawPoint(x, h - 1);
        }
        QLinearGradient g(0, 1, 0, h - 1);
        g.setColorAt(0, kBlueLight);
        g.setColorAt(1, kBlue);
        p.fillRect(20, 1, 4, h - 2, g);
        p.fillRect(28, 1, 4, h - 2, g);
        p.fillRect(20, 1, 1, h - 2, kBlueDark);
    }
    out.Save("skin", "liuc_bar.png", bar);
}

// Bitmaps built into the list controls: ticked (139) and empty (140) tick boxes, 25 x 25 on the
// transparent key colour, and the header strip (149).
void MakeListBitmaps(SkinWriter& out)
{
    // The box itself is drawn without smoothing: a blended edge pixel would mix with the red
    // key colour and show as a pink fringe. Its corners are cut by one pixel instead.
    auto box = [](bool ticked) {
        QImage img = NewImage(25, 25, QColor(255, 0, 0));
        QPainter p(&img);
        const QRect r(6, 6, 13, 13);
        const QColor edge = ticked ? kBlue : QColor(150, 160, 175);
        p.fillRect(r.adjusted(1, 1, -1, -1), ticked ? kBlue : QColor(Qt::white));
        p.fillRect(QRect(r.left() + 1, r.top(), r.width() - 2, 1), edge);
        p.fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 2, 1), edge);
        p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), edge);
        p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), edge);
        if (ticked) {
            // The tick lies on the blue fill, so its smoothing never meets the key colour.
            p.setRenderHint(QPainter::Antialiasing);
            QPen pen(Qt::white, 2);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath tick;
            tick.moveTo(9.5, 13);
            tick.lineTo(12, 15.8);
            tick.lineTo(16.5, 10);
            p.drawPath(tick);
        }
        return img;
    };
    out.Save("bitmaps", "139.png", box(true));
    out.Save("bitmaps", "140.png", box(false));

    QImage header = NewImage(4, 26);
    {
        QPainter p(&header);
        QLinearGradient g(0, 0, 0, 26);
        g.setColorAt(0, QColor(250, 252, 255));
        g.setColorAt(1, QColor(228, 236, 246));
        p.fillRect(header.rect(), g);
        p.setPen(QColor(200, 212, 228));
        p.drawLine(0, 25, 3, 25);
    }
    out.Save("bitmaps", "149.png", header);

    // The arrow of the drop-down lists.
    QImage arrow = NewImage(10, 6);
    {
        QPainter p(&arrow);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(110, 120, 135), 1.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(1, 1), QPointF(5, 5));
        p.drawLine(QPointF(5, 5), QPointF(9, 1));
    }
    out.Save("bitmaps", "dropdown.png", arrow);
}

// The program icon (resource 134): a white magnifier with a long tail of phrase lines on the
// caption blue, drawn large so that the desktop scales it down; the smaller sizes the package
// gives the desktop's icon theme are scaled from it.
void MakeProgramIcon(SkinWriter& out)
{
    const int size = 256;
    QImage icon = NewImage(size, size);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, kBlueLight);
    g.setColorAt(1, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(8, 8, size - 16, size - 16), 48, 48);

    p.setBrush(QColor(255, 255, 255, 50));
    p.setPen(QPen(Qt::white, 18));
    p.drawEllipse(QRectF(46, 34, 100, 100));
    p.setPen(QPen(Qt::white, 24, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(132, 120), QPointF(160, 148));
    p.setPen(QPen(Qt::white, 12, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const qreal y = 180 + i * 22;
        p.drawLine(QPointF(52 + i * 40, y), QPointF(206, y));
    }
    p.end();
    out.Save("icons", "134.png", icon);
    for (const int small : {48, 128})
        out.Save("icons", QStringLiteral("134-%1.png").arg(small),
                 icon.scaled(small, small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output-root>\n", argv[0]);
        return 2;
    }
    SkinWriter out;
    out.root = QString::fromLocal8Bit(argv[1]);
    MakeCaption(out);
    MakeButtons(out);
    MakeMainWindowParts(out);
    MakeDialogParts(out);
    MakeListBitmaps(out);
    MakeProgramIcon(out);
    return out.failures == 0 ? 0 : 1;
}
