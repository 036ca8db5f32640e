#include "CHyperLink.h"

#include "OpenUrlInBrowser.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTextLayout>

#include <cmath>

CHyperLink::CHyperLink(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    m_hoverColour = QApplication::palette().color(QPalette::Highlight);
    QFont f = font();
    f.setUnderline(m_underline);
    setFont(f);
    // The rectangle keeps its top when fitted; a caller that wants it centred says so.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
    setToolTip(Address());
    ApplyColour();
    m_opener = [](const QString& address) { OpenUrlInBrowser(address); };
}

void CHyperLink::SetAddress(const QString& address)
{
    m_address = address;
    if (text().isEmpty())
        setText(address);
    if (m_adjustToFit)
        ResizeToFit();
    setToolTip(Address());
}

void CHyperLink::SetOpener(Opener opener)
{
    m_opener = std::move(opener);
}

QSize CHyperLink::TextSize() const
{
    // The line as laid out, fallback fonts included: Chinese text set in a Latin primary font
    // comes from a taller CJK face, and a box of the primary font's height cuts its underline.
    QTextLayout layout(text(), font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return {0, QFontMetrics(font()).height()};
    return {int(std::ceil(line.naturalTextWidth())), int(std::ceil(line.height())) + 1};
}

void CHyperLink::ResizeToFit()
{
    const QSize textSize = TextSize();
    QRect r = geometry();
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignVCenter) {
        const int dy = (r.height() - textSize.height()) / 2;
        r.setTop(r.top() + dy);
    }
    r.setHeight(textSize.height());
    if (a & Qt::AlignHCenter) {
        const int dx = (r.width() - textSize.width()) / 2;
        r.setLeft(r.left() + dx);
        r.setWidth(textSize.width());
    } else if (a & Qt::AlignRight) {
        r.setLeft(r.right() + 1 - textSize.width());
    } else {
        r.setWidth(textSize.width());
    }
    setGeometry(r);
}

void CHyperLink::ApplyColour()
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_over ? m_hoverColour : kLinkColour);
    setPalette(pal);
}

void CHyperLink::enterEvent(QEnterEvent* event)
{
    m_over = true;
    ApplyColour();
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event)
{
    m_over = false;
    ApplyColour();
    QLabel::leaveEvent(event);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !Address().isEmpty() && m_opener)
        m_opener(Address());
    QLabel::mouseReleaseEvent(event);
}
