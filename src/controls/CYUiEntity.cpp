#include "CYUiEntity.h"

#include "SkinImage.h"
#include "UiFont.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVariant>
#include <algorithm>

namespace {
const char kControlIdProperty[] = "qrvnControlId";
}

CYUiEntity::CYUiEntity(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

CYUiEntity::~CYUiEntity() = default;

void CYUiEntity::InitSkin(bool resizable, bool childPanel)
{
    m_resizable = resizable;
    m_childPanel = childPanel;
    if (m_childPanel && isWindow() && parentWidget())
        setWindowFlags(Qt::Widget);

    m_titleFont = UiFont::Make(UiFont::Face::SongTi, 13);
    m_labelFont = UiFont::Make(UiFont::Face::SongTi, 14, 400);
    m_headingFont = UiFont::Make(UiFont::Face::YaHei, 20, 700);
    m_smallFont = UiFont::Make(UiFont::Face::SongTi, 13);
    m_bodyFont = UiFont::Make(UiFont::Face::SongTi, 12, 400);
    m_framePen = QPen(m_childPanel ? QColor(Qt::white) : QColor(76, 111, 160), 1);
    m_framePen.setJoinStyle(Qt::MiterJoin);

    m_logo = SkinImage::Load(SkinImage::PathOf(QStringLiteral("top_logo.png")));
    m_captionBand = SkinImage::Load(SkinImage::PathOf(QStringLiteral("top_bk.png")));

    if (m_resizable && !m_childPanel) {
        const QRect screen = AvailableArea();
        // The minimum never exceeds the work area, or a small screen could not maximise.
        setMinimumSize(std::min(kMinTrackWidth, screen.width()),
                       std::min(kMinTrackHeight, screen.height()));
        setMouseTracking(true);
        const QScreen* primary = QGuiApplication::primaryScreen();
        const QSize full = primary ? primary->geometry().size() : screen.size();
        const int w = std::max(static_cast<int>(0.8 * full.width()), 1200);
        const int h = static_cast<int>(0.8 * full.height());
        setGeometry(0, 0, w, h);
        CentreOnParentOrScreen();
        m_normalGeometry = geometry();
    }

    LoadSkinImages();

    MeasureAndRebuildSurface();
    m_skinReady = true;
    if (!m_childPanel)
        CentreOnParentOrScreen();
    update();
}

void CYUiEntity::SetTitleAndSize(const QString& title, int width, int height)
{
    m_title = title;
    // A dialog that paints its own title keeps the window title it set for the taskbar.
    if (!title.isEmpty())
        setWindowTitle(title);
    if (width > 0 && height > 0) {
        resize(width, height);
        if (!m_childPanel)
            CentreOnParentOrScreen();
        MeasureAndRebuildSurface();
    }
}

void CYUiEntity::SetControlId(QWidget* child, int id)
{
    if (child)
        child->setProperty(kControlIdProperty, id);
}

QWidget* CYUiEntity::ChildById(int id) const
{
    const auto children = findChildren<QWidget*>();
    for (QWidget* w : children) {
        const QVariant v = w->property(kControlIdProperty);
        if (v.isValid() && v.toInt() == id)
            return w;
    }
    return nullptr;
}

void CYUiEntity::MoveChild(int id, int x, int y, int width, int height)
{
    if (QWidget* w = ChildById(id))
        w->setGeometry(x, y, width, height);
}

int CYUiEntity::MoveChildGetEdge(int id, int x, int y, int width, int height, int mode)
{
    MoveChild(id, x, y, width, height);
    if (mode == 1)
        return x + width;
    if (mode == 2)
        return y + height;
    return 0;
}

int CYUiEntity::MoveChildKeepSize(int id, int x, int y)
{
    QWidget* w = ChildById(id);
    if (!w)
        return x;
    w->move(x, y);
    return x + w->width();
}

void CYUiEntity::DrawImagePart(QPainter& painter, const QImage& image, int dx, int dy, int dw,
                               int dh, int sx, int sy, int sw, int sh)
{
    if (image.isNull() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // Clamp the source to the image: edge pixels repeat instead of sampling outside.
    QRect src = QRect(sx, sy, sw, sh).intersected(image.rect());
    if (src.isEmpty())
        return;
    painter.drawImage(QRect(dx, dy, dw, dh), image, src);
}

void CYUiEntity::DrawImagePart(const QImage& image, int dx, int dy, int dw, int dh, int sx, int sy,
                               int sw, int sh)
{
    if (m_painter)
        DrawImagePart(*m_painter, image, dx, dy, dw, dh, sx, sy, sw, sh);
}

void CYUiEntity::DrawTextAt(const QString& text, int x, int y, const QColor& colour, int height,
                            bool arial)
{
    if (!m_painter)
        return;
    m_painter->save();
    m_painter->setFont(UiFont::Make(arial ? UiFont::Face::Arial : UiFont::Face::SongTi, height));
    m_painter->setPen(colour);
    m_painter->drawText(QRect(x, y, 4000, height * 2),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    m_painter->restore();
}

bool CYUiEntity::IsBorderZone(HitZone zone)
{
    return zone != HitZone::Nowhere && zone != HitZone::Client && zone != HitZone::Caption;
}

CYUiEntity::HitZone CYUiEntity::HitTest(const QPoint& globalPos) const
{
    const QRect frame(mapToGlobal(QPoint(0, 0)), size());
    if (!frame.contains(globalPos))
        return HitZone::Nowhere;
    const int x = globalPos.x() - frame.left();
    const int y = globalPos.y() - frame.top();
    const int w = frame.width();
    const int h = frame.height();

    HitZone zone = HitZone::Client;
    const bool nearLeft = x < kCornerSize, nearRight = x >= w - kCornerSize;
    const bool nearTop = y < kCornerSize, nearBottom = y >= h - kCornerSize;
    if (nearTop && nearLeft)
        zone = HitZone::TopLeft;
    else if (nearTop && nearRight)
        zone = HitZone::TopRight;
    else if (nearBottom && nearLeft)
        zone = HitZone::BottomLeft;
    else if (nearBottom && nearRight)
        zone = HitZone::BottomRight;
    if (zone == HitZone::Client) {
        if (x < kBorderWidth)
            zone = HitZone::Left;
        else if (x >= w - kBorderWidth)
            zone = HitZone::Right;
        else if (y < kBorderWidth)
            zone = HitZone::Top;
        else if (y >= h - kBorderWidth)
            zone = HitZone::Bottom;
    }
    if (IsBorderZone(zone))
        return (m_resizable && !m_childPanel) ? zone : HitZone::Nowhere;
    if (!m_childPanel && y < kCaptionDragHeight)
        return HitZone::Caption;
    return HitZone::Client;
}

QRect CYUiEntity::AvailableArea() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
}

void CYUiEntity::ToggleMaximised()
{
    if (!m_resizable || m_childPanel)
        return;
    // The state is set after the geometry: a new geometry clears a top-level's maximised state.
    if (!IsMaximised()) {
        m_normalGeometry = geometry();
        setGeometry(AvailableArea());
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        if (m_normalGeometry.isValid())
            setGeometry(m_normalGeometry);
    }
    MeasureAndRebuildSurface();
    LayoutControls();
    update();
}

void CYUiEntity::ShowMaximised()
{
    if (!IsMaximised() && isVisible())
        m_normalGeometry = geometry();
    setGeometry(AvailableArea());
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
}

void CYUiEntity::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_skinReady) {
        MeasureAndRebuildSurface();
        if (m_resizable || m_childPanel)
            LayoutControls();
        update();
    }
}

void CYUiEntity::CentreOnParentOrScreen()
{
    if (m_childPanel)
        return;
    QRect area = AvailableArea();
    if (QWidget* p = parentWidget(); p && p->isVisible())
        area = p->window()->geometry();
    QRect g = geometry();
    g.moveCenter(area.center());
    move(g.topLeft());
}

void CYUiEntity::MeasureAndRebuildSurface()
{
    m_windowRect = QRect(0, 0, width(), height());
    const qreal dpr = devicePixelRatioF();
    const QSize px = m_windowRect.size() * dpr;
    if (m_surface.size() != px) {
        m_surface = QPixmap(px.expandedTo(QSize(1, 1)));
        m_surface.setDevicePixelRatio(dpr);
    }
}

void CYUiEntity::ReleaseSkin()
{
    if (!m_skinReady)
        return;
    m_skinReady = false;
    m_surface = QPixmap();
    m_logo = QImage();
    m_captionBand = QImage();
    ReleaseSkinImages();
}

void CYUiEntity::done(int result)
{
    QDialog::done(result);
    ReleaseSkin();
}

void CYUiEntity::showEvent(QShowEvent* event)
{
    // A dialog that did not set itself up gets the fixed-dialog skin; a dialog shown again
    // after it ended is set up again with the flags it had.
    if (!m_skinReady)
        InitSkin(m_resizable, m_childPanel);
    QDialog::showEvent(event);
}

void CYUiEntity::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_skinReady)
        return;
    // Fixed dialogs keep their surface unless their size actually changed.
    MeasureAndRebuildSurface();
    if (m_resizable || m_childPanel)
        LayoutControls();
}

void CYUiEntity::paintEvent(QPaintEvent* event)
{
    if (!m_skinReady || m_surface.isNull())
        return;
    MeasureAndRebuildSurface();
    {
        // Only the damaged part is composed again: a small child that repaints often (a scrolling
        // line, a counter) must not cost a whole-window composition each time.
        QPainter sp(&m_surface);
        sp.setClipRegion(event->region());
        m_painter = &sp;
        const int w = m_windowRect.width();
        const int h = m_windowRect.height();
        sp.setPen(m_framePen);
        sp.setBrush(m_background);
        sp.drawRect(0, 0, w - 1, h - 1);

        if (!m_resizable && !m_childPanel) {
            DrawImagePart(m_captionBand, 1, 1, w - 2, m_captionBand.height() - 1, 1, 0, 1, 1);
            if (!m_logo.isNull())
                sp.drawImage(9, 7, m_logo);
            sp.setFont(m_titleFont);
            sp.setPen(Qt::white);
            sp.drawText(QRect(35, 10, std::max(0, w - 45), 20),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_title);
        }
        sp.setPen(Qt::black);
        sp.setBrush(Qt::NoBrush);
        PaintContent(sp);
        m_painter = nullptr;
    }
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawPixmap(0, 0, m_surface);
}

void CYUiEntity::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !IsMaximised()) {
        const QPoint global = event->globalPosition().toPoint();
        const HitZone zone = HitTest(global);
        if (zone == HitZone::Caption || IsBorderZone(zone)) {
            m_dragMode = zone == HitZone::Caption ? DragMode::Move : DragMode::Resize;
            m_dragZone = zone;
            m_pressGlobal = global;
            m_pressGeometry = geometry();
            event->accept();
            return;
        }
    }
    QDialog::mousePressEvent(event);
}

void CYUiEntity::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (m_dragMode == DragMode::None) {
        if (m_resizable && !m_childPanel && !IsMaximised()) {
            switch (HitTest(global)) {
            case HitZone::Left:
            case HitZone::Right:
                setCursor(Qt::SizeHorCursor);
                break;
            case HitZone::Top:
            case HitZone::Bottom:
                setCursor(Qt::SizeVerCursor);
                break;
            case HitZone::TopLeft:
            case HitZone::BottomRight:
                setCursor(Qt::SizeFDiagCursor);
                break;
            case HitZone::TopRight:
            case HitZone::BottomLeft:
                setCursor(Qt::SizeBDiagCursor);
                break;
            default:
                unsetCursor();
                break;
            }
        }
        QDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = global - m_pressGlobal;
    if (m_dragMode == DragMode::Move) {
        move(m_pressGeometry.topLeft() + delta);
        return;
    }
    QRect g = m_pressGeometry;
    const QSize maxSize = AvailableArea().size();
    const int minW = std::min(kMinTrackWidth, maxSize.width());
    const int minH = std::min(kMinTrackHeight, maxSize.height());
    auto clampW = [&](int w) { return std::clamp(w, minW, std::max(minW, maxSize.width())); };
    auto clampH = [&](int h) { return std::clamp(h, minH, std::max(minH, maxSize.height())); };
    const bool left = m_dragZone == HitZone::Left || m_dragZone == HitZone::TopLeft ||
                      m_dragZone == HitZone::BottomLeft;
    const bool right = m_dragZone == HitZone::Right || m_dragZone == HitZone::TopRight ||
                       m_dragZone == HitZone::BottomRight;
    const bool top = m_dragZone == HitZone::Top || m_dragZone == HitZone::TopLeft ||
                     m_dragZone == HitZone::TopRight;
    const bool bottom = m_dragZone == HitZone::Bottom || m_dragZone == HitZone::BottomLeft ||
                        m_dragZone == HitZone::BottomRight;
    if (right)
        g.setWidth(clampW(m_pressGeometry.width() + delta.x()));
    if (left) {
        const int w = clampW(m_pressGeometry.width() - delta.x());
        g.setLeft(m_pressGeometry.right() + 1 - w);
    }
    if (bottom)
        g.setHeight(clampH(m_pressGeometry.height() + delta.y()));
    if (top) {
        const int h = clampH(m_pressGeometry.height() - delta.y());
        g.setTop(m_pressGeometry.bottom() + 1 - h);
    }
    setGeometry(g);
}

void CYUiEntity::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragMode != DragMode::None && event->button() == Qt::LeftButton) {
        m_dragMode = DragMode::None;
        m_dragZone = HitZone::Nowhere;
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void CYUiEntity::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_resizable && event->button() == Qt::LeftButton &&
        HitTest(event->globalPosition().toPoint()) == HitZone::Caption) {
        m_dragMode = DragMode::None;
        ToggleMaximised();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}
