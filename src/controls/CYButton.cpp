/*
 * Paints a button from a strip image cut into equal side-by-side slices, choosing the slice from a
 * state the mouse events set: Normal, Hovered on entry, Pressed on a left press, and the disabled
 * slice while the widget is disabled. A sticky button stays Pressed after release until its owner
 * calls SetState. Style tooltips are dropped and the text given to SetTooltip is shown by a short
 * timer of its own; an optional caption is drawn over the image.
 */
#include "CYButton.h"

#include "SkinImage.h"
#include "UiFont.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

CYButton::CYButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // No background is painted first, so transparent parts of the image show what lies behind.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

CYButton::CYButton(const QString& caption, QWidget* parent)
    : CYButton(parent)
{
    setText(caption);
}

void CYButton::SetImage(const QString& path, int states, bool sticky, bool drawCaption)
{
    m_image = SkinImage::Load(path);
    // A zero or negative count would divide by zero; treat it as one slice.
    m_states = states > 0 ? states : 1;
    m_sticky = sticky;
    m_drawCaption = drawCaption;
    // Integer division: a 300 x 30 image with 4 states gives 75 x 30 slices, and a missing image
    // gives 0 x 0.
    m_sliceWidth = m_image.isNull() ? 0 : m_image.width() / m_states;
    m_sliceHeight = m_image.isNull() ? 0 : m_image.height();
    update();
}

void CYButton::MoveTo(int x, int y)
{
    // The button takes exactly one slice's size, so it has none until SetImage has run.
    m_rect = QRect(x, y, m_sliceWidth, m_sliceHeight);
    setGeometry(m_rect);
}

int CYButton::MoveToGetRight(int x, int y)
{
    MoveTo(x, y);
    // The right edge, for placing the next button beside this one.
    return x + m_sliceWidth;
}

void CYButton::SetTooltip(const QString& text)
{
    m_tooltipText = text;
    // setToolTip alone would show nothing, since event() drops tooltip events; the flag lets
    // enterEvent show the text.
    m_tooltipWanted = true;
    setToolTip(text);
}

void CYButton::SetCaptionStyle(const QColor& normal, bool bold, int height, const QColor& pressed)
{
    m_normalColour = normal;
    m_bold = bold;
    m_captionHeight = height;
    m_pressedColour = pressed;
    update();
}

void CYButton::SetCaptionColours(const QColor& normal, const QColor& pressed)
{
    m_normalColour = normal;
    m_pressedColour = pressed;
    update();
}

void CYButton::SetCaptionHeight(int height)
{
    m_captionHeight = height;
    update();
}

void CYButton::SetState(int state)
{
    // Values outside 0 to 2 are ignored.
    if (state >= Normal && state <= Pressed)
        SetStateAndRedraw(state);
}

void CYButton::SetStateAndRedraw(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

bool CYButton::event(QEvent* event)
{
    // The tip shows almost at once after the pointer enters, not after the style's delay.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractButton::event(event);
}

void CYButton::enterEvent(QEnterEvent* event)
{
    // Only a resting button lights up; a Pressed one, such as a sticky button, keeps its slice.
    if (m_state == Normal)
        SetStateAndRedraw(Hovered);
    if (m_tooltipWanted && !m_tooltipText.isEmpty()) {
        QTimer::singleShot(kTooltipDelayMs, this, [this] {
            // Checked when the timer fires, so a pointer that left within the delay gets no tip;
            // the tip stays up for at most 5 seconds.
            if (underMouse())
                QToolTip::showText(QCursor::pos(), m_tooltipText, this, QRect(), kTooltipVisibleMs);
        });
    }
    QAbstractButton::enterEvent(event);
}

void CYButton::leaveEvent(QEvent* event)
{
    // A Pressed state survives leaving, so a held or sticky button keeps its look.
    if (m_state == Hovered)
        SetStateAndRedraw(Normal);
    QToolTip::hideText();
    QAbstractButton::leaveEvent(event);
}

void CYButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetStateAndRedraw(Pressed);
    QAbstractButton::mousePressEvent(event);
}

void CYButton::mouseReleaseEvent(QMouseEvent* event)
{
    // No move follows a click that leaves the pointer in place, so the hover look comes back
    // here rather than on the next move.
    if (event->button() == Qt::LeftButton && !m_sticky)
        SetStateAndRedraw(rect().contains(event->position().toPoint()) ? Hovered : Normal);
    QAbstractButton::mouseReleaseEvent(event);
}

void CYButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int slice = CurrentSlice();
    // A slice index past the image's count is skipped: with 3 states the disabled slice 3 is not
    // drawn.
    if (!m_image.isNull() && slice < m_states && m_sliceWidth > 0)
        p.drawImage(QPoint(0, 0), m_image,
                    QRect(slice * m_sliceWidth, 0, m_sliceWidth, m_sliceHeight));
    if (!m_drawCaption)
        return;
    // The caption is cut to 259 characters and drawn with a font built from the current height and
    // weight.
    const QString caption = text().left(kMaxCaptionLength);
    if (caption.isEmpty())
        return;
    p.setFont(UiFont::Make(UiFont::Face::SongTi, m_captionHeight, m_bold ? 700 : 400));
    QColor colour = m_state == Pressed ? m_pressedColour : m_normalColour;
    // Disabled grey overrides both caption colours; while the mouse holds the button down, the
    // text shifts one pixel right and down.
    if (!isEnabled())
        colour = QColor(160, 160, 160);
    p.setPen(colour);
    QRect r = rect();
    if (isDown())
        r.translate(1, 1);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption);
}
